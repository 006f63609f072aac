/*
 * Declares the settings store that keeps its values in the Windows registry, a thin layer over
 * TRegistry that lets the settings code work through the SettingsRegistry interface.
 */
#pragma once

#include "SettingsRegistry.h"

namespace tarvelin {

// The Windows registry (TRegistry).
class SystemRegistry final : public SettingsRegistry {
  public:
    explicit SystemRegistry(TRootKey root);

    bool OpenKey(const std::string& key, bool canCreate) override;
    void CloseKey() override;
    bool ValueExists(const std::string& name) const override;
    std::string ReadString(const std::string& name) const override;
    std::int32_t ReadInteger(const std::string& name) const override;
    bool ReadBool(const std::string& name) const override;
    void WriteString(const std::string& name, const std::string& value) override;
    void WriteInteger(const std::string& name, std::int32_t value) override;
    void WriteBool(const std::string& name, bool value) override;
    void WriteValues(const std::vector<TRegistryValue>& values) override;

  private:
    // Held by value: each store works on a TRegistry of its own, which ends with it.
    TRegistry registry_;
};

}  // namespace tarvelin
