#pragma once

#include <string>

namespace tarvelin {

// A token of the Wayland compositor's xdg-activation, asked for on a connection of its own to
// the compositor that WAYLAND_DISPLAY names, as a program that starts another asks for one.
// Empty when there is no compositor, or it offers no activation.
std::string RequestWaylandActivationToken();

}  // namespace tarvelin
