/*
 * Drives getRegistry and saveRegistry with real TmainForm objects and a settings file on disk. A
 * test fills the controls with Set or puts text into the store, runs one of the two functions,
 * then compares Read's picture of the form, or what a TRegistry reads back, with the expected
 * values. The fixture points XDG_CONFIG_HOME at a temporary folder first, because both functions
 * find the store through the environment. The indices of the two lists are stored XORed with
 * kStyleMask, while the pattern and the check box are stored as they are.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCheckBox>
#include <QLineEdit>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "engine/io/FileOps.h"
#include "support/TempFolder.h"
#include "window/settings/MainFormSettings.h"
#include "window/settings/RegistryValues.h"
#include "window/system/Paths.h"
#include "window/system/Registry.h"
#include "window/ui/MainForm.h"

namespace tarvelin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// The key's section in the settings file, and the values as a hand edit would write them.
const std::string kHead = "[HKEY_LOCAL_MACHINE]\n";

// The section names only the root key, so the rest of the path is part of the entry's name:
// "fileSpec" and "*.log" give SOFTWARE\Brantwick\Tarvelin\fileSpec=*.log. The text is neither
// quoted nor escaped, which lets a case put garbled data into the file.
std::string Value(const std::string& name, const std::string& text) {
    return "SOFTWARE\\Brantwick\\Tarvelin\\" + name + "=" + text + "\n";
}

// The cast gives %x the unsigned argument it needs and turns a negative number into its two's
// complement: -1 becomes dword:ffffffff.
std::string Dword(std::int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(value));
    return text;
}

// Worked out at the time of the call, so it has to run in the same current folder as the
// getRegistry it is compared with.
std::string CurrentFolderPattern() { return GetCurrentDir() + "/*.*"; }

// The state of the four controls as one plain value, so that a single EXPECT_EQ covers them
// together and a failure shows both sides in full.
struct Controls {
    std::string fileSpec;
    int from;
    int to;
    bool testMode;
    bool operator==(const Controls&) const = default;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Controls.
void PrintTo(const Controls& c, std::ostream* out) {
    *out << "{" << c.fileSpec << ", " << c.from << ", " << c.to << ", " << c.testMode << "}";
}

Controls Read(const TmainForm& form) {
    return {form.newFile->text().toStdString(), form.convertFrom->ItemIndex(),
            form.convertTo->ItemIndex(), form.testMode->isChecked()};
}

void Set(TmainForm& form, const Controls& c) {
    form.newFile->setText(QString::fromStdString(c.fileSpec));
    form.convertFrom->SetItemIndex(c.from);
    form.convertTo->SetItemIndex(c.to);
    form.testMode->setChecked(c.testMode);
}

class Settings : public testing::Test {
  protected:
    // Runs before the test body, and the final 1 replaces a value inherited from the user's
    // session, which would otherwise lead the tests to the user's own settings.
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1); }

    std::string Store() const { return config_.Path() + "/Brantwick/Tarvelin.conf"; }
    // The vendor folder does not exist in a fresh configuration folder; create_directories also
    // accepts one that is already there.
    void PutStore(const std::string& text) const {
        std::filesystem::create_directories(config_.Path() + "/Brantwick");
        WriteBytes(Store(), text);
    }

    // Reads the store without going through the form. The false keeps the check from creating a
    // key that the tested code failed to write. EXPECT is used because gtest's ASSERT macros
    // cannot return from a function that has a result.
    static std::unique_ptr<TRegistry> OpenStore() {
        auto registry = std::make_unique<TRegistry>();
        registry->SetRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(registry->OpenKey("SOFTWARE\\Brantwick\\Tarvelin", false));
        return registry;
    }

    TempFolder config_;
    // Not the designed values, so that what getRegistry assigns shows.
    const Controls others_{"other", 0, 1, false};
};

// With no store, getRegistry still has to overwrite all four controls: others_ differs from the
// expected defaults in each field, so a control left alone fails the comparison.
TEST_F(Settings, FirstStartCreatesTheKeyAndSelectsTheDefaults) {
    TmainForm form;
    Set(form, others_);
    getRegistry(form);
    EXPECT_EQ(Read(form), (Controls{CurrentFolderPattern(), 3, 2, true}));
    EXPECT_FALSE(std::filesystem::exists(Store())) << "the key is written with its first value";
}

TEST_F(Settings, SavedSettingsAreWrittenInOrderAndComeBackAtTheNextStart) {
    // Differs from the defaults (current folder, 3, 2, checked) in each field, so falling back to
    // a default cannot pass for a value that was read.
    const Controls typed{"/srv/notes/*.txt", 1, 0, false};
    {
        TmainForm form;
        Set(form, typed);
        saveRegistry(form);
    }
    {
        // The raw numbers are checked as well as the round trip, because a save and a load that
        // both left out the mask would still agree with each other.
        const auto stored = OpenStore();
        EXPECT_EQ(stored->ReadString("fileSpec"), "/srv/notes/*.txt");
        EXPECT_EQ(stored->ReadInteger("convertFrom"), 1 ^ kStyleMask);
        EXPECT_EQ(stored->ReadInteger("convertTo"), 0 ^ kStyleMask);
        EXPECT_EQ(stored->ReadInteger("testMode"), 0);
    }
    // A new form stands for the next start: the saved values can reach it only through the store.
    TmainForm form;
    getRegistry(form);
    EXPECT_EQ(Read(form), typed);
}

struct StoredCase {
    const char* label;
    std::string values;
    Controls expected;  // an empty fileSpec stands for the current folder's pattern
};

void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.label; }

class StoredValues : public Settings, public testing::WithParamInterface<StoredCase> {};

// The controls start from others_, so a value that is absent or unreadable must be seen to turn
// into its default and not just to leave the control as it was.
TEST_P(StoredValues, AreReadIntoTheControlsWithDefaultsForWhatCannotBeRead) {
    PutStore(kHead + GetParam().values);
    TmainForm form;
    Set(form, others_);
    getRegistry(form);
    Controls expected = GetParam().expected;
    if (expected.fileSpec.empty()) expected.fileSpec = CurrentFolderPattern();
    EXPECT_EQ(Read(form), expected);
}

std::string From(const std::string& text) { return Value("convertFrom", text); }
std::string To(const std::string& text) { return Value("convertTo", text); }

// XOR with the same mask undoes itself, so Dword(7 ^ kStyleMask) is read as 7 and then held to the
// last items, 3 and 2, while -5 is held to -1, no selection. Values that a case leaves out are
// absent from the file and give the defaults 3, 2 and checked. One bad value does not spoil its
// neighbours: with convertFrom garbled, testMode is still read as 0.
INSTANTIATE_TEST_SUITE_P(
    Stored, StoredValues,
    testing::Values(
        StoredCase{"beyondTheLastItemSelectsTheLast",
                   From(Dword(7 ^ kStyleMask)) + To(Dword(7 ^ kStyleMask)),
                   {"", 3, 2, true}},
        StoredCase{"belowMinusOneSelectsNothing",
                   From(Dword(-5 ^ kStyleMask)) + To(Dword(-5 ^ kStyleMask)),
                   {"", -1, -1, true}},
        StoredCase{"unscrambledIndicesAreUsed",
                   From(Dword(0 ^ kStyleMask)) + To(Dword(1 ^ kStyleMask)),
                   {"", 0, 1, true}},
        StoredCase{"anUnscrambledNumberIsNotTheIndex", From("dword:00000001"), {"", 3, 2, true}},
        StoredCase{"stringWhereANumberBelongsGivesTheDefault",
                   From("0") + To(Dword(0 ^ kStyleMask)),
                   {"", 3, 0, true}},
        StoredCase{"garbledNumberGivesTheDefault",
                   From("dword:zz") + Value("testMode", "dword:00000000"),
                   {"", 3, 2, false}},
        StoredCase{
            "anyNonZeroTestModeIsChecked", Value("testMode", "dword:00000005"), {"", 3, 2, true}},
        StoredCase{"numberWhereThePatternBelongsGivesTheCurrentFolder",
                   Value("fileSpec", "dword:00000001") + Value("testMode", "dword:00000000"),
                   {"", 3, 2, false}},
        StoredCase{"storedPatternReplacesTheCurrentFolder",
                   Value("fileSpec", "*.log"),
                   {"*.log", 3, 2, true}}),
    [](const auto& info) { return std::string(info.param.label); });

// A regular file stands where a parent folder would have to be, so the configuration folder can
// neither exist nor be created. The pattern is still set to the current folder, as it does not
// depend on the key, but the lists and the check box keep what they had.
TEST_F(Settings, KeyThatCannotBeOpenedLeavesTheControlsAndSavesNothing) {
    WriteBytes(config_.Path() + "/file", "");
    ::setenv("XDG_CONFIG_HOME", (config_.Path() + "/file/below").c_str(), 1);
    TmainForm form;
    Set(form, others_);
    getRegistry(form);
    Controls expected = others_;
    expected.fileSpec = CurrentFolderPattern();
    EXPECT_EQ(Read(form), expected);
    EXPECT_NO_THROW(saveRegistry(form));
}

// The values are saved one by one, each with its own replacing of the file, so a failure halfway
// leaves the earlier values new and the later ones old. The stored numbers differ from what the
// form would write, which shows which values were reached.
TEST_F(Settings, FailedWriteStopsTheSaveAtThatValue) {
    const std::string before =
        kHead + Value("fileSpec", "old") + Value("convertFrom", "dword:00000000") +
        Value("convertTo", "dword:00000000") + Value("testMode", "dword:00000001");
    PutStore(before);
    TmainForm form;
    Set(form, {"new", 1, 0, false});

    int renames = 0;
    FileOps ops = ActiveFileOps();
    // Taken before the member is overwritten, so that the replacement calls the earlier function
    // and not itself.
    const auto rename = ops.rename;
    ops.rename = [&](const char* from, const char* to) {
        // The first rename puts fileSpec in place; the second, for convertFrom, fails as on a full
        // disk. The comma expression sets errno and yields -1, just as the system call reports an
        // error.
        return ++renames == 2 ? (errno = ENOSPC, -1) : rename(from, to);
    };
    ScopedFileOps failSecondSave(ops);
    try {
        saveRegistry(form);
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'convertFrom'");
    }
    EXPECT_EQ(renames, 2) << "nothing after the failed value is tried";
    const auto stored = OpenStore();
    EXPECT_EQ(stored->ReadString("fileSpec"), "new");
    EXPECT_EQ(stored->ReadInteger("convertFrom"), 0);
    EXPECT_EQ(stored->ReadInteger("convertTo"), 0);
    EXPECT_EQ(stored->ReadInteger("testMode"), 1);
}

}  // namespace
}  // namespace tarvelin
