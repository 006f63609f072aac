#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCheckBox>
#include <QLineEdit>
#include <cerrno>
#include <filesystem>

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

const std::string kHead = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brantwick\\Tarvelin]\n";

std::string Dword(std::int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(value));
    return text;
}

std::string CurrentFolderPattern() { return GetCurrentDir() + "/*.*"; }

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
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1); }

    std::string Store() const { return config_.Path() + "/Brantwick/Tarvelin.reg"; }
    void PutStore(const std::string& text) const {
        std::filesystem::create_directories(config_.Path() + "/Brantwick");
        WriteBytes(Store(), text);
    }

    TempFolder config_;
    // Not the designed values, so that what getRegistry assigns shows.
    const Controls others_{"other", 0, 1, false};
};

TEST_F(Settings, FirstStartCreatesTheKeyAndSelectsTheDefaults) {
    TmainForm form;
    Set(form, others_);
    getRegistry(form);
    EXPECT_EQ(Read(form), (Controls{CurrentFolderPattern(), 3, 2, true}));
    EXPECT_EQ(ReadBytes(Store()), kHead);
}

TEST_F(Settings, SavedSettingsAreWrittenInOrderAndComeBackAtTheNextStart) {
    const Controls typed{"/srv/notes/*.txt", 1, 0, false};
    {
        TmainForm form;
        Set(form, typed);
        saveRegistry(form);
    }
    EXPECT_EQ(ReadBytes(Store()), kHead +
                                      "\"fileSpec\"=\"/srv/notes/*.txt\"\n"
                                      "\"convertFrom\"=" +
                                      Dword(1 ^ kStyleMask) +
                                      "\n"
                                      "\"convertTo\"=" +
                                      Dword(0 ^ kStyleMask) +
                                      "\n"
                                      "\"testMode\"=dword:00000000\n");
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

TEST_P(StoredValues, AreReadIntoTheControlsWithDefaultsForWhatCannotBeRead) {
    PutStore(kHead + GetParam().values);
    TmainForm form;
    Set(form, others_);
    getRegistry(form);
    Controls expected = GetParam().expected;
    if (expected.fileSpec.empty()) expected.fileSpec = CurrentFolderPattern();
    EXPECT_EQ(Read(form), expected);
}

const std::string kFrom = "\"convertFrom\"=";
const std::string kTo = "\"convertTo\"=";

INSTANTIATE_TEST_SUITE_P(
    Stored, StoredValues,
    testing::Values(
        StoredCase{"beyondTheLastItemSelectsTheLast",
                   kFrom + Dword(7 ^ kStyleMask) + "\n" + kTo + Dword(7 ^ kStyleMask) + "\n",
                   {"", 3, 2, true}},
        StoredCase{"belowMinusOneSelectsNothing",
                   kFrom + Dword(-5 ^ kStyleMask) + "\n" + kTo + Dword(-5 ^ kStyleMask) + "\n",
                   {"", -1, -1, true}},
        StoredCase{"unscrambledIndicesAreUsed",
                   kFrom + Dword(0 ^ kStyleMask) + "\n" + kTo + Dword(1 ^ kStyleMask) + "\n",
                   {"", 0, 1, true}},
        StoredCase{
            "anUnscrambledNumberIsNotTheIndex", kFrom + "dword:00000001\n", {"", 3, 2, true}},
        StoredCase{"stringWhereANumberBelongsGivesTheDefault",
                   kFrom + "\"0\"\n" + kTo + Dword(0 ^ kStyleMask) + "\n",
                   {"", 3, 0, true}},
        StoredCase{"garbledNumberGivesTheDefault",
                   kFrom + "dword:zz\n\"testMode\"=dword:00000000\n",
                   {"", 3, 2, false}},
        StoredCase{
            "anyNonZeroTestModeIsChecked", "\"testMode\"=dword:00000005\n", {"", 3, 2, true}},
        StoredCase{"numberWhereThePatternBelongsGivesTheCurrentFolder",
                   "\"fileSpec\"=dword:00000001\n\"testMode\"=dword:00000000\n",
                   {"", 3, 2, false}},
        StoredCase{"storedPatternReplacesTheCurrentFolder",
                   "\"fileSpec\"=\"*.log\"\n",
                   {"*.log", 3, 2, true}}),
    [](const auto& info) { return std::string(info.param.label); });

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

TEST_F(Settings, FailedWriteStopsTheSaveAtThatValue) {
    const std::string before = kHead +
                               "\"fileSpec\"=\"old\"\n\"convertFrom\"=dword:00000000\n"
                               "\"convertTo\"=dword:00000000\n\"testMode\"=dword:00000001\n";
    PutStore(before);
    TmainForm form;
    Set(form, {"new", 1, 0, false});

    int renames = 0;
    FileOps ops = ActiveFileOps();
    const auto rename = ops.rename;
    ops.rename = [&](int folder, const char* from, const char* to, bool exchange) {
        return ++renames == 2 ? (errno = ENOSPC, -1) : rename(folder, from, to, exchange);
    };
    ScopedFileOps failSecondSave(ops);
    try {
        saveRegistry(form);
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'convertFrom'");
    }
    EXPECT_EQ(renames, 2) << "nothing after the failed value is tried";
    EXPECT_EQ(ReadBytes(Store()), kHead +
                                      "\"fileSpec\"=\"new\"\n\"convertFrom\"=dword:00000000\n"
                                      "\"convertTo\"=dword:00000000\n"
                                      "\"testMode\"=dword:00000001\n");
}

}  // namespace
}  // namespace tarvelin
