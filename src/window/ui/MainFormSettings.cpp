// The four settings between the registry and the controls.
#include "MainForm.h"
#include "window/settings/RegistryValues.h"
#include "window/system/Paths.h"

namespace tarvelin {

namespace {

// A registry object with the settings key open; the key is closed on every way out, also when an
// error passes.
class SettingsKey {
  public:
    // The user's own copy of the key, once a save has had to make one; else the machine's, made
    // when missing. Empty when neither can be opened.
    static SettingsKey ForLoading(const SettingsRegistryFactory& create) {
        SettingsKey key(create, kUserSettingsRoot, false);
        if (!key) key = SettingsKey(create, kSettingsRoot, true);
        return key;
    }
    // The user's copy when there is one; else the machine's key, or where a standard user may not
    // write there, a copy under the user's own root.
    static SettingsKey ForSaving(const SettingsRegistryFactory& create) {
        SettingsKey key(create, kUserSettingsRoot, false);
        if (!key) key = SettingsKey(create, kSettingsRoot, true);
        if (!key) key = SettingsKey(create, kUserSettingsRoot, true);
        return key;
    }

    SettingsKey(SettingsKey&& other) noexcept = default;
    SettingsKey& operator=(SettingsKey&& other) noexcept {
        Close();
        registry_ = std::move(other.registry_);
        return *this;
    }
    ~SettingsKey() { Close(); }
    explicit operator bool() const { return registry_ != nullptr; }
    SettingsRegistry& operator*() const { return *registry_; }
    SettingsRegistry* operator->() const { return registry_.get(); }

  private:
    SettingsKey(const SettingsRegistryFactory& create, TRootKey root, bool canCreate)
        : registry_(create(root)) {
        if (!registry_->OpenKey(kSettingsKey, canCreate)) registry_.reset();
    }
    void Close() {
        if (registry_) registry_->CloseKey();
        registry_.reset();
    }

    std::unique_ptr<SettingsRegistry> registry_;
};

}  // namespace

void TmainForm::getRegistry() {
    newFile.SetText(EnsureTrailingBackslash(GetCurrentDir()) + "*.*");
    if (const SettingsKey key = SettingsKey::ForLoading(CreateRegistry)) {
        newFile.SetText(GetString(*key, "fileSpec", newFile.Text()));
        convertFrom.SetItemIndex(GetInt(*key, "convertFrom", 3));
        convertTo.SetItemIndex(GetInt(*key, "convertTo", 2));
        testMode.SetChecked(GetBool(*key, "testMode", true));
    }
}

void TmainForm::saveRegistry() {
    if (const SettingsKey key = SettingsKey::ForSaving(CreateRegistry)) {
        key->WriteString("fileSpec", newFile.Text());
        key->WriteInteger("convertFrom", convertFrom.ItemIndex() ^ kStyleMask);
        key->WriteInteger("convertTo", convertTo.ItemIndex() ^ kStyleMask);
        key->WriteBool("testMode", testMode.Checked());
    }
}

}  // namespace tarvelin
