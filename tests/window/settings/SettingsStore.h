#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "support/TempFolder.h"
#include "window/settings/IniRegistry.h"

// What the settings store's tests share: the key, how the file spells it, and a configuration
// folder of each test's own.
namespace tarvelin::test {

constexpr const char* kKey = "SOFTWARE\\Brantwick\\Tarvelin";
// How the settings file spells the key's values: its root is the section.
const std::string kSection = "[HKEY_LOCAL_MACHINE]\n";
const std::string kPrefix = "SOFTWARE\\Brantwick\\Tarvelin\\";

inline std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ERegistryException& e) {
        return e.what();
    }
    return "no error";
}

// The value read, or the registry error its read raised.
template <typename Read>
std::string ValueOrError(Read read) {
    try {
        if constexpr (std::is_same_v<decltype(read()), std::string>)
            return read();
        else
            return std::to_string(read());
    } catch (const ERegistryException& e) {
        return e.what();
    }
}

// Every key of an INI file with its value, as Qt reads them, as text.
std::map<std::string, std::string> QtValuesOf(const std::string& path);

inline bool Opens(bool canCreate = true) {
    IniRegistry registry(HKEY_LOCAL_MACHINE);
    return registry.OpenKey(kKey, canCreate);
}

inline std::unique_ptr<IniRegistry> Open() {
    auto registry = std::make_unique<IniRegistry>(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(registry->OpenKey(kKey, true));
    return registry;
}

// Each test gets its own configuration folder through XDG_CONFIG_HOME.
class SettingsStore : public testing::Test {
  protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1); }

    std::string Store() const { return config_.Path() + "/Brantwick/Tarvelin.conf"; }
    std::string Folder() const { return config_.Path() + "/Brantwick"; }
    void PutStore(const std::string& bytes) const {
        std::filesystem::create_directories(Folder());
        WriteBytes(Store(), bytes);
    }

    TempFolder config_;
};

}  // namespace tarvelin::test
