/*
 * Implements the settings store on Windows by handing each operation to one TRegistry. The
 * constructor sets the root, then OpenKey chooses the key that the reads and writes work on;
 * errors raised by TRegistry pass through unchanged.
 */
#include "SystemRegistry.h"

namespace tarvelin {

SystemRegistry::SystemRegistry(TRootKey root) { registry_.SetRootKey(root); }

bool SystemRegistry::OpenKey(const std::string& key, bool canCreate) {
    return registry_.OpenKey(key, canCreate);
}

void SystemRegistry::CloseKey() { registry_.CloseKey(); }

bool SystemRegistry::ValueExists(const std::string& name) const {
    return registry_.ValueExists(name);
}

std::string SystemRegistry::ReadString(const std::string& name) const {
    return registry_.ReadString(name);
}

std::int32_t SystemRegistry::ReadInteger(const std::string& name) const {
    return registry_.ReadInteger(name);
}

bool SystemRegistry::ReadBool(const std::string& name) const { return registry_.ReadBool(name); }

void SystemRegistry::WriteString(const std::string& name, const std::string& value) {
    registry_.WriteString(name, value);
}

void SystemRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    registry_.WriteInteger(name, value);
}

void SystemRegistry::WriteBool(const std::string& name, bool value) {
    registry_.WriteBool(name, value);
}

// Overrides the base class's one-by-one default, so that the whole batch reaches TRegistry in one
// call.
void SystemRegistry::WriteValues(const std::vector<TRegistryValue>& values) {
    registry_.WriteValues(values);
}

// IniRegistry.cpp defines this same function, so a program can link only one of the two files.
std::unique_ptr<SettingsRegistry> CreateSystemRegistry(TRootKey root) {
    return std::make_unique<SystemRegistry>(root);
}

}  // namespace tarvelin
