#include "Win32EventGuard.h"

#include <windows.h>

#include <exception>
#include <string>

#include "Win32MessageBox.h"
#include "engine/io/Exceptions.h"

namespace tarvelin {

void RunEvent(const std::function<void()>& handler) noexcept {
    std::string error;
    try {
        handler();
        return;
    } catch (...) {
        error = ErrorText(std::current_exception());
    }
    try {
        Win32MessageBox::Show(::GetActiveWindow(), Win32MessageBox::Icon::Error, kApplicationTitle,
                              error);
    } catch (...) {
        // Not even the box could be shown (no memory left); the event ends all the same.
    }
}

}  // namespace tarvelin
