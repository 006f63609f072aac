// The four settings between the registry (here in memory) and the controls.
#include <functional>
#include <stdexcept>
#include <utility>

#include "FormTest.h"
#include "window/settings/RegistryValues.h"

namespace tarvelin::fake {
namespace {

struct Controls {
    std::string fileSpec;
    int from;
    int to;
    bool testMode;
    bool operator==(const Controls&) const = default;
};

void PrintTo(const Controls& c, std::ostream* out) {
    *out << "{" << c.fileSpec << ", " << c.from << ", " << c.to << ", " << c.testMode << "}";
}

class Settings : public FormTest {
  protected:
    Controls Read() const {
        return {ui.newFile.text, ui.convertFrom.index, ui.convertTo.index, ui.testMode.checked};
    }
    void Set(const Controls& c) {
        ui.newFile.SetText(c.fileSpec);
        ui.convertFrom.SetItemIndex(c.from);
        ui.convertTo.SetItemIndex(c.to);
        ui.testMode.SetChecked(c.testMode);
    }
    MemoryRegistry::Key& Stored() {
        return registry.keys[MemoryRegistry::Path(HKEY_LOCAL_MACHINE, kSettingsKey)];
    }
    const MemoryRegistry::Key* StoredKey() const {
        return registry.Find(HKEY_LOCAL_MACHINE, kSettingsKey);
    }

    // Not the designed values, so that what getRegistry assigns shows.
    const Controls others_{"other", 0, 1, false};
};

TEST_F(Settings, FirstStartCreatesTheKeyAndSelectsTheDefaults) {
    Set(others_);
    form.getRegistry();
    EXPECT_EQ(Read(), (Controls{Listed("*.*"), 3, 2, true}));
    ASSERT_NE(StoredKey(), nullptr);
    EXPECT_TRUE(StoredKey()->empty());
}

TEST_F(Settings, SavedSettingsAreWrittenInOrderMaskedAndComeBackAtTheNextStart) {
    const Controls typed{"/srv/notes/*.txt", 1, 0, false};
    form.getRegistry();
    Set(typed);
    form.saveRegistry();
    EXPECT_EQ(registry.writes,
              (std::vector<std::string>{"fileSpec", "convertFrom", "convertTo", "testMode"}));
    EXPECT_EQ(*StoredKey(), (MemoryRegistry::Key{{"fileSpec", std::string("/srv/notes/*.txt")},
                                                 {"convertFrom", 1 ^ kStyleMask},
                                                 {"convertTo", 0 ^ kStyleMask},
                                                 {"testMode", 0}}));
    Set(others_);
    form.getRegistry();
    EXPECT_EQ(Read(), typed);
}

struct StoredCase {
    const char* label;
    MemoryRegistry::Key values;
    Controls expected;  // an empty fileSpec stands for the current folder's pattern
};

TEST_F(Settings, StoredValuesAreReadWithDefaultsForWhatCannotBeRead) {
    const std::string text = "0";
    const StoredCase cases[] = {
        {"beyond the last item selects the last",
         {{"convertFrom", 7 ^ kStyleMask}, {"convertTo", 7 ^ kStyleMask}},
         {"", 3, 2, true}},
        {"below -1 selects nothing",
         {{"convertFrom", -5 ^ kStyleMask}, {"convertTo", -5 ^ kStyleMask}},
         {"", -1, -1, true}},
        {"unscrambled indices are used",
         {{"convertFrom", 0 ^ kStyleMask}, {"convertTo", 1 ^ kStyleMask}},
         {"", 0, 1, true}},
        {"a number stored unscrambled is not the index", {{"convertFrom", 1}}, {"", 3, 2, true}},
        {"a string where a number belongs gives the default",
         {{"convertFrom", text}, {"convertTo", 0 ^ kStyleMask}},
         {"", 3, 0, true}},
        {"any non-zero test mode is checked", {{"testMode", 5}}, {"", 3, 2, true}},
        {"a number where the pattern belongs gives the current folder",
         {{"fileSpec", 1}, {"testMode", 0}},
         {"", 3, 2, false}},
        {"a stored pattern replaces the current folder",
         {{"fileSpec", std::string("*.log")}},
         {"*.log", 3, 2, true}},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.label);
        Stored() = c.values;
        Set(others_);
        form.getRegistry();
        Controls expected = c.expected;
        if (expected.fileSpec.empty()) expected.fileSpec = Listed("*.*");
        EXPECT_EQ(Read(), expected);
    }
}

// The start showed the defaults because it could not read the settings (their lock held by a
// copy that was saving, say); the close must not put those defaults in their place.
TEST_F(Settings, SettingsThatCouldNotBeReadAtTheStartAreNotSavedOver) {
    const SettingsRegistryFactory memory = form.CreateRegistry;
    const std::pair<const char*, std::function<void()>> failedLoads[] = {
        {"the key could not be opened", [&] { registry.openable = false; }},
        {"reading raised an error",
         [&] {
             form.CreateRegistry = [](TRootKey) -> std::unique_ptr<SettingsRegistry> {
                 throw std::runtime_error("the settings store is unreadable");
             };
         }},
    };
    for (const auto& [label, breakTheLoad] : failedLoads) {
        SCOPED_TRACE(label);
        Stored() = {{"fileSpec", std::string("/kept/*.txt")}, {"testMode", 0}};
        const MemoryRegistry::Key before = Stored();
        breakTheLoad();
        try {
            form.getRegistry();
        } catch (const std::runtime_error&) {
            // FormCreate's caller shows it; the window goes on with the defaults.
        }
        registry.openable = true;
        form.CreateRegistry = memory;
        form.saveRegistry();
#ifndef _WIN32
        EXPECT_TRUE(registry.writes.empty());
#endif
        // On Windows a key that could not be opened at all leads the save to the user's own
        // copy instead; the machine's key is never written with what its load did not read.
        EXPECT_EQ(Stored(), before);
    }
}

TEST_F(Settings, KeyThatCannotBeOpenedLeavesTheControlsAndSavesNothing) {
    registry.openable = false;
    Set(others_);
    form.getRegistry();
    Controls expected = others_;
    expected.fileSpec = Listed("*.*");
    EXPECT_EQ(Read(), expected);
    EXPECT_NO_THROW(form.saveRegistry());
    EXPECT_TRUE(registry.writes.empty());
}

// Windows only: elsewhere the settings file is the user's own and has no second place.
#ifdef _WIN32
TEST_F(Settings, MachineKeyThatCannotBeWrittenSendsTheSettingsToTheUsersKeyForGood) {
    registry.closedRoots = {HKEY_LOCAL_MACHINE};
    form.getRegistry();
    const Controls typed{"C:\\notes\\*.txt", 1, 0, false};
    Set(typed);
    form.saveRegistry();
    const MemoryRegistry::Key* user = registry.Find(HKEY_CURRENT_USER, kSettingsKey);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->at("convertFrom"), MemoryRegistry::Value(1 ^ kStyleMask));
    EXPECT_EQ(StoredKey(), nullptr);

    Set(others_);
    form.getRegistry();
    EXPECT_EQ(Read(), typed);

    // Writable again (an administrator changed its rights): the user's copy, once there, is what
    // is read and saved, so that the user never meets older settings than the last saved.
    registry.closedRoots.clear();
    Stored() = {{"fileSpec", std::string("from the machine")}};
    Set(others_);
    form.getRegistry();
    EXPECT_EQ(Read(), typed);
    Set({"newer", 2, 1, true});
    form.saveRegistry();
    EXPECT_EQ(registry.Find(HKEY_CURRENT_USER, kSettingsKey)->at("fileSpec"),
              MemoryRegistry::Value(std::string("newer")));
    EXPECT_EQ(StoredKey()->at("fileSpec"), MemoryRegistry::Value(std::string("from the machine")));
}
#endif

TEST_F(Settings, FailedWriteStopsTheSaveAtThatValueAndClosesTheKey) {
    form.getRegistry();
    registry.failingWrite = "convertFrom";
    Set({"new", 1, 0, false});
    ui.log.clear();
    try {
        form.saveRegistry();
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'convertFrom'");
    }
    EXPECT_EQ(registry.writes, std::vector<std::string>{"fileSpec"});
    ASSERT_FALSE(ui.log.empty());
    EXPECT_EQ(ui.log.back(), "registry.CloseKey");
}

}  // namespace
}  // namespace tarvelin::fake
