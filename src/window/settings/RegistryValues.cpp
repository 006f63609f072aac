/*
 * Reads settings so that a missing or unreadable value costs no more than its default. Each getter
 * hands ReadOr a typed read, which runs only once the value is known to exist.
 */
#include "RegistryValues.h"

namespace tarvelin {

namespace {

template <typename Read, typename T>
T ReadOr(const SettingsRegistry& registry, const std::string& name, const T& defaultValue,
         Read read) {
    try {
        if (registry.ValueExists(name)) return read();
    } catch (const ERegistryException&) {
        // A value of another type (or one that went while we looked) counts as absent.
    }
    return defaultValue;
}

}  // namespace

std::int32_t GetInt(const SettingsRegistry& registry, const std::string& name,
                    std::int32_t defaultValue) {
    // The mask is undone inside the read, so a default never passes through it: a stored
    // 0x5A17C3E9 gives 3, and a default of 3 stays 3.
    return ReadOr(registry, name, defaultValue,
                  [&] { return registry.ReadInteger(name) ^ kStyleMask; });
}

bool GetBool(const SettingsRegistry& registry, const std::string& name, bool defaultValue) {
    return ReadOr(registry, name, defaultValue, [&] { return registry.ReadBool(name); });
}

std::string GetString(const SettingsRegistry& registry, const std::string& name,
                      const std::string& defaultValue) {
    return ReadOr(registry, name, defaultValue, [&] { return registry.ReadString(name); });
}

}  // namespace tarvelin
