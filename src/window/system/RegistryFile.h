#pragma once

#include <string>

namespace tarvelin {

// Where the registry of this user lives on systems without one: Brantwick/Tarvelin.reg in
// $XDG_CONFIG_HOME, or in ~/.config when that is unset or not an absolute path. Empty when no
// home folder is known.
std::string RegistryStoreFileName();

}  // namespace tarvelin
