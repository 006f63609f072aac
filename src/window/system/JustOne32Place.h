#pragma once

#include <functional>
#include <string>

namespace tarvelin {

// Where a copy's window appears, as the single-instance guard tells places apart on a
// freedesktop system: the X display with its screen number dropped (":0" and ":0.0" are one),
// the Wayland display, or else the login session. `platform` is the window system's name as Qt
// gives it ("xcb", "wayland", "offscreen"...), and `variable` reads the environment.
std::string JustOne32Place(const std::string& platform,
                           const std::function<std::string(const char*)>& variable);

}  // namespace tarvelin
