// The four settings between the registry and the controls.
#include "MainForm.h"
#include "window/settings/RegistryValues.h"
#include "window/system/Paths.h"

namespace tarvelin {

namespace {

// Closes the key on every way out, also when an error passes.
class OpenedKey {
  public:
    explicit OpenedKey(SettingsRegistry& registry)
        : registry_(registry), open_(registry.OpenKey(kSettingsKey, true)) {}
    ~OpenedKey() {
        if (open_) registry_.CloseKey();
    }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;
    explicit operator bool() const { return open_; }

  private:
    SettingsRegistry& registry_;
    bool open_;
};

}  // namespace

void TmainForm::getRegistry() {
    newFile.SetText(EnsureTrailingBackslash(GetCurrentDir()) + "*.*");
    const std::unique_ptr<SettingsRegistry> registry = CreateRegistry(kSettingsRoot);
    if (OpenedKey key{*registry}) {
        newFile.SetText(GetString(*registry, "fileSpec", newFile.Text()));
        convertFrom.SetItemIndex(GetInt(*registry, "convertFrom", 3));
        convertTo.SetItemIndex(GetInt(*registry, "convertTo", 2));
        testMode.SetChecked(GetBool(*registry, "testMode", true));
        settingsRead_ = true;
    }
}

// The four values go in one call, so that a store kept in one file is replaced once.
void TmainForm::saveRegistry() {
    if (!settingsRead_) return;
    const std::unique_ptr<SettingsRegistry> registry = CreateRegistry(kSettingsRoot);
    if (OpenedKey key{*registry}) {
        registry->WriteValues({{"fileSpec", newFile.Text()},
                               {"convertFrom", convertFrom.ItemIndex() ^ kStyleMask},
                               {"convertTo", convertTo.ItemIndex() ^ kStyleMask},
                               {"testMode", testMode.Checked() ? 1 : 0}});
    }
}

}  // namespace tarvelin
