#pragma once

#include <string>

namespace tarvelin {

// Where this user's settings live on systems without a registry: Brantwick/Tarvelin.conf in
// $XDG_CONFIG_HOME, or in ~/.config when that is unset or not an absolute path. Empty when no
// home folder is known.
std::string SettingsFileName();

}  // namespace tarvelin
