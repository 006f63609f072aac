#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace tarvelin::test {

// A desktop of its own in a temporary folder, reached through the XDG variables: a text editor
// registered for plain text and an opener for web and mail addresses, both scripts that record
// each start's arguments. The system's mime database is used, its applications are not. GLib
// reads the variables once, so there is one of these per process, made before any lookup.
class FakeDesktop {
  public:
    // Who opens plain text by default: the editor, or Tarvelin's own entry as a file manager's
    // "set as default" leaves it. Then two entries of Tarvelin's are registered for plain text
    // before the editor: its packaged one (a recording script) and one that starts the running
    // program itself, as a file manager makes for a command typed in.
    enum class TextDefault { Editor, Tarvelin };

    explicit FakeDesktop(TextDefault textDefault = TextDefault::Editor);
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    // The arguments of every start of the editor, or of the opener, so far.
    std::vector<std::vector<std::string>> EditorStarts() const;
    std::vector<std::vector<std::string>> OpenerStarts() const;
    std::vector<std::vector<std::string>> TarvelinStarts() const;
    // Waits until the editor, the opener and Tarvelin together have been started `count` times.
    bool WaitForStarts(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    void ForgetStarts() const;

    std::string EditorProgram() const { return root_ / "bin/tarvelin-test-editor"; }
    const TempFolder& Root() const { return root_; }

  private:
    TempFolder root_;
};

}  // namespace tarvelin::test
