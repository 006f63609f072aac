#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/system/Registry.h"

namespace tarvelin {

// A registry object as the settings code uses one: TRegistry's operations on one open key, so
// that tests can keep a registry in memory instead of the system's. Errors are
// ERegistryException, as TRegistry raises them.
class SettingsRegistry {
  public:
    virtual ~SettingsRegistry() = default;
    virtual bool OpenKey(const std::string& key, bool canCreate) = 0;
    virtual void CloseKey() = 0;
    virtual bool ValueExists(const std::string& name) const = 0;
    virtual std::string ReadString(const std::string& name) const = 0;
    virtual std::int32_t ReadInteger(const std::string& name) const = 0;
    virtual bool ReadBool(const std::string& name) const = 0;
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
    virtual void WriteInteger(const std::string& name, std::int32_t value) = 0;
    virtual void WriteBool(const std::string& name, bool value) = 0;
    // As TRegistry::WriteValues; by default one write after the other.
    virtual void WriteValues(const std::vector<TRegistryValue>& values);
};

// Makes a registry object on the given root, as each load and each save does.
using SettingsRegistryFactory = std::function<std::unique_ptr<SettingsRegistry>(TRootKey root)>;

// This system's store: the registry on Windows (SystemRegistry), the settings file of Qt's
// elsewhere (IniRegistry).
std::unique_ptr<SettingsRegistry> CreateSystemRegistry(TRootKey root);

}  // namespace tarvelin
