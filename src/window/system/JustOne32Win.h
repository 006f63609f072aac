#pragma once

#include <windows.h>

#include <string>

namespace tarvelin {

// The application's default title, by which copies of one program know each other: the
// executable's file name after the last folder delimiter, cut at its first ".", every character
// after the first in lower case ("C:\Tools\TARVELIN.EXE" gives "Tarvelin").
std::string DefaultApplicationTitle(const std::string& executableFileName);

// The single-instance guard on Windows. The first copy of a program (by default title) in this
// user's logon session publishes its window in a named piece of shared memory; a later copy
// finds the name taken, restores that window if it is minimised, brings it to the front and
// reports PreviousInstance(). Nothing else passes between the two. The name lies in the
// session's own namespace and carries the user's identity, and the system drops it with the
// last process that holds it, so a copy that crashed never stops the next start.
class TJustOne32 {
  public:
    // `window` is the one a later start brings to the front.
    TJustOne32(HWND window, const std::string& title);
    ~TJustOne32();
    TJustOne32(const TJustOne32&) = delete;
    TJustOne32& operator=(const TJustOne32&) = delete;

    // True when another copy was running as this one started.
    bool PreviousInstance() const { return previous_; }
    // For a copy that is closing: a copy started from now on runs as the first.
    void GiveUpPlace();

  private:
    struct Shared;
    enum class Outcome { First, AnotherRuns, TryAgain };
    Outcome TryToBeFirst(const std::wstring& name, HWND window, bool lastTry);

    HANDLE mapping_ = nullptr;
    Shared* shared_ = nullptr;
    bool previous_ = false;
};

}  // namespace tarvelin
