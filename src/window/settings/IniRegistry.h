#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SettingsRegistry.h"

class QSettings;

namespace tarvelin {

// Where this user's settings live on systems without a registry: Brantwick/Tarvelin.conf in the
// configuration folder QStandardPaths names ($XDG_CONFIG_HOME, else ~/.config; one given as a
// relative path counts as unset).
std::string SettingsFileName();

// The registry on systems that have none: the settings file, read and written by QSettings in
// its INI format. A key is a group named after the root and the key's path,
// "HKEY_LOCAL_MACHINE/SOFTWARE/Brantwick/Tarvelin", and each value one of its entries: a string
// as a byte array, so that a file name keeps every byte, an integer as "dword:" and eight
// hexadecimal digits. Text typed in by hand is a string unless it reads as such an integer.
//
// A file that cannot be used (not a plain file, marked read-only, unreadable, garbled as Qt sees
// it, or locked by another copy for longer than ten seconds) is a key that cannot be opened.
class IniRegistry final : public SettingsRegistry {
  public:
    explicit IniRegistry(TRootKey root);
    ~IniRegistry() override;

    bool OpenKey(const std::string& key, bool canCreate) override;
    void CloseKey() override;
    bool ValueExists(const std::string& name) const override;
    std::string ReadString(const std::string& name) const override;
    std::int32_t ReadInteger(const std::string& name) const override;
    bool ReadBool(const std::string& name) const override;
    void WriteString(const std::string& name, const std::string& value) override;
    void WriteInteger(const std::string& name, std::int32_t value) override;
    void WriteBool(const std::string& name, bool value) override;
    // The values up to the first whose name cannot be stored go in one replacement of the file;
    // then that name's "Failed to set data for '%s'" is raised. When the replacement fails,
    // nothing is written and the error names the first value.
    void WriteValues(const std::vector<TRegistryValue>& values) override;

  private:
    struct Value;
    std::optional<Value> Lookup(const std::string& name) const;
    std::optional<QString> StoredName(const std::string& name) const;

    TRootKey root_;
    QString file_;
    QString group_;
    // The open key's file as it was read; none while no key is open.
    std::unique_ptr<QSettings> settings_;
};

}  // namespace tarvelin
