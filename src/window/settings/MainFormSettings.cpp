#include "MainFormSettings.h"

#include <QCheckBox>
#include <QLineEdit>

#include "RegistryValues.h"
#include "window/qt/ByteNames.h"
#include "window/system/Paths.h"
#include "window/ui/MainForm.h"

namespace tarvelin {

namespace {

// Closes the key on every way out, also when an error passes.
class OpenedKey {
  public:
    explicit OpenedKey(TRegistry& registry)
        : registry_(registry), open_(registry.OpenKey(kSettingsKey, true)) {}
    ~OpenedKey() {
        if (open_) registry_.CloseKey();
    }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;
    explicit operator bool() const { return open_; }

  private:
    TRegistry& registry_;
    bool open_;
};

// A stored index may be anything: below -1 it leaves the group without a selection, at or past
// the number of items it selects the last one.
void AssignItemIndex(TRadioGroup& group, std::int32_t index) {
    const auto count = static_cast<std::int32_t>(group.Buttons().size());
    group.SetItemIndex(index < -1 ? -1 : index >= count ? count - 1 : index);
}

}  // namespace

void getRegistry(TmainForm& form) {
    form.newFile->setText(FromBytes(EnsureTrailingBackslash(GetCurrentDir()) + "*.*"));
    TRegistry registry;
    registry.SetRootKey(kSettingsRoot);
    if (OpenedKey key{registry}) {
        form.newFile->setText(
            FromBytes(GetString(registry, "fileSpec", ToBytes(form.newFile->text()))));
        AssignItemIndex(*form.convertFrom, GetInt(registry, "convertFrom", 3));
        AssignItemIndex(*form.convertTo, GetInt(registry, "convertTo", 2));
        form.testMode->setChecked(GetBool(registry, "testMode", true));
    }
}

void saveRegistry(TmainForm& form) {
    TRegistry registry;
    registry.SetRootKey(kSettingsRoot);
    if (OpenedKey key{registry}) {
        registry.WriteString("fileSpec", ToBytes(form.newFile->text()));
        registry.WriteInteger("convertFrom", form.convertFrom->ItemIndex() ^ kStyleMask);
        registry.WriteInteger("convertTo", form.convertTo->ItemIndex() ^ kStyleMask);
        registry.WriteBool("testMode", form.testMode->isChecked());
    }
}

}  // namespace tarvelin
