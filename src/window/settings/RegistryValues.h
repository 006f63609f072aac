#pragma once

#include <cstdint>
#include <string>

#include "SettingsRegistry.h"

namespace tarvelin {

// Where the window's settings live: the machine's key, or the same key under the user's own root
// where the user may not write the machine's (see the form's settings code).
inline constexpr TRootKey kSettingsRoot = TRootKey::LocalMachine;
inline constexpr TRootKey kUserSettingsRoot = TRootKey::CurrentUser;
inline constexpr const char* kSettingsKey = "SOFTWARE\\Brantwick\\Tarvelin";

// The two style indices are stored exclusive-or this mask, on reading and writing alike.
inline constexpr std::int32_t kStyleMask = 0x5A17C3EA;

// Each gives the stored value when it exists and can be read as its type, else the default;
// only the registry's own errors fall back, anything else passes on. GetInt unscrambles the
// stored number with kStyleMask; defaults are used as they are.
std::int32_t GetInt(const SettingsRegistry& registry, const std::string& name,
                    std::int32_t defaultValue);
bool GetBool(const SettingsRegistry& registry, const std::string& name, bool defaultValue);
std::string GetString(const SettingsRegistry& registry, const std::string& name,
                      const std::string& defaultValue);

}  // namespace tarvelin
