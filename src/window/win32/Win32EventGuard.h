#pragma once

#include <functional>

namespace tarvelin {

// The program's title: its error boxes carry it, and copies of the window are told apart by
// their executable's name, not by it.
inline constexpr const char* kApplicationTitle = "Tarvelin";

// Runs an event's handler from a window procedure or the message loop. An error must not leave
// through the system's frames, which cannot carry it: it is shown in the standard error box
// (the program's title, the error's text) and the event ends there.
void RunEvent(const std::function<void()>& handler) noexcept;

}  // namespace tarvelin
