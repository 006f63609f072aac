#pragma once

#include <string>

class QWidget;

namespace tarvelin {

// What a launcher hands the program it starts so that its window may take the focus and the
// launcher can stop showing that it starts: on Wayland an activation token
// (XDG_ACTIVATION_TOKEN), on X11 the start-up notification's ID (DESKTOP_STARTUP_ID). Qt takes
// them from the environment for a window it shows; a second copy shows none and passes its own
// on to the first copy instead.

// Keeps both from the environment as the program starts, before Qt takes them. Called in main(),
// before the QApplication is made.
void KeepLaunchEnvironment();

// In a second copy: what lets the first copy's window come to the front for this start, on the
// window system Qt runs on: the launcher's token, or, on Wayland without one, a token asked of
// the compositor. Empty where there is none.
std::string LaunchToken();

// In the first copy: restores `window` and brings it to the front for a later start that handed
// over `token` (perhaps empty). On X11 it also ends that start's start-up notification, which
// the launcher would otherwise show until its time runs out.
void BringToFront(QWidget& window, const std::string& token);

}  // namespace tarvelin
