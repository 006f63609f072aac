#pragma once

#include <windows.h>

#include <string>

namespace tarvelin {

// Gives `control` the name a screen reader calls it by (through Active Accessibility), where the
// system's own object for it has none or takes its text for one (an edit field's content). The
// system's object answers everything else. The name goes with the control.
void SetAccessibleName(HWND control, const std::string& name);

}  // namespace tarvelin
