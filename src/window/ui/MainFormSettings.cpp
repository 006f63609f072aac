// The four settings between the registry and the controls.
#include "MainForm.h"
#include "window/settings/RegistryValues.h"
#include "window/system/Paths.h"

namespace tarvelin {

namespace {

// Where a standard user may not write the machine's key, as on current Windows, the settings go
// to the same key under the user's own root, which is then read first. The settings file of
// other systems is the user's own already and has no second place.
#ifdef _WIN32
constexpr bool kUserCopyWhereMachineKeyIsClosed = true;
#else
constexpr bool kUserCopyWhereMachineKeyIsClosed = false;
#endif

// A registry object with the settings key open; the key is closed on every way out, also when an
// error passes.
class SettingsKey {
  public:
    // The user's own copy of the key, once a save has had to make one; else the machine's, made
    // when missing. Empty when neither can be opened.
    static SettingsKey ForLoading(const SettingsRegistryFactory& create) {
        if (kUserCopyWhereMachineKeyIsClosed) {
            SettingsKey key(create, kUserSettingsRoot, false);
            if (key) return key;
        }
        return SettingsKey(create, kSettingsRoot, true);
    }
    // The user's copy when there is one; else the machine's key, or where the user may not write
    // there, a new copy under the user's own root.
    static SettingsKey ForSaving(const SettingsRegistryFactory& create) {
        if (!kUserCopyWhereMachineKeyIsClosed) return SettingsKey(create, kSettingsRoot, true);
        SettingsKey key(create, kUserSettingsRoot, false);
        if (!key) key = SettingsKey(create, kSettingsRoot, true);
        if (!key) key = SettingsKey(create, kUserSettingsRoot, true);
        return key;
    }

    // The user's own copy, made for a save when no key could be opened at the start.
    static SettingsKey NewUserCopy(const SettingsRegistryFactory& create) {
        return SettingsKey(create, kUserSettingsRoot, true);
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
    const SettingsKey key = SettingsKey::ForLoading(CreateRegistry);
    if (key) {
        newFile.SetText(GetString(*key, "fileSpec", newFile.Text()));
        convertFrom.SetItemIndex(GetInt(*key, "convertFrom", 3));
        convertTo.SetItemIndex(GetInt(*key, "convertTo", 2));
        testMode.SetChecked(GetBool(*key, "testMode", true));
        settingsLoad_ = SettingsLoad::Read;
    } else if (kUserCopyWhereMachineKeyIsClosed) {
        settingsLoad_ = SettingsLoad::NoKeyOpened;
    }
}

// Settings that could not be read at the start are never replaced by the defaults the window
// showed instead. The four values go in one call, so that a store kept in one file is replaced
// once.
void TmainForm::saveRegistry() {
    if (settingsLoad_ == SettingsLoad::NotRead) return;
    const SettingsKey key = settingsLoad_ == SettingsLoad::Read
                                ? SettingsKey::ForSaving(CreateRegistry)
                                : SettingsKey::NewUserCopy(CreateRegistry);
    if (!key) return;
    key->WriteValues({{"fileSpec", newFile.Text()},
                      {"convertFrom", convertFrom.ItemIndex() ^ kStyleMask},
                      {"convertTo", convertTo.ItemIndex() ^ kStyleMask},
                      {"testMode", testMode.Checked() ? 1 : 0}});
}

}  // namespace tarvelin
