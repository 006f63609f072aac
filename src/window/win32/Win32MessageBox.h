#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tarvelin {

// The program's message boxes, each with one button "OK" and modal to its owner until answered.
// A box with details shows them below its text in a part that scrolls. Tests can have every box
// answered at once instead of shown; the boxes answered so are kept for them.
class Win32MessageBox {
  public:
    enum class Icon { Information, Warning, Error };
    struct Shown {
        Icon icon;
        std::string title;
        std::string text;
        std::string details;
    };

    static void Show(HWND owner, Icon icon, const std::string& title, const std::string& text,
                     const std::string& details = {});

    // Test seams.
    static void SetAnswerAll(bool answerAll);
    static const std::vector<Shown>& Answered();
    static void ClearAnswered();
};

}  // namespace tarvelin
