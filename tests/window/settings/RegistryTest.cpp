/*
 * Tests a settings store that answers registry-style calls from an INI file. They work from both
 * ends: some write through the registry object and look at the raw bytes, others put text into the
 * file by hand and read it through a newly opened key. In the file a value is a line of kPrefix,
 * name and data below the kSection header, with integers as "dword:" and hex digits. Failures are
 * compared by their message, and after a failed open or save the file's bytes are compared too,
 * since a refusal must not alter the store.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "SettingsStore.h"
#include "support/FileSizeLimit.h"
#include "window/settings/RegistryValues.h"

namespace tarvelin {
namespace {

using test::ErrorOf;
using test::kKey;
using test::kPrefix;
using test::kSection;
using test::Open;
using test::Opens;
using test::ReadBytes;
using test::SettingsStore;
using test::ValueOrError;
using test::WriteBytes;

// A relative XDG_CONFIG_HOME counts as unset, so both later cases fall back to .config below HOME.
TEST_F(SettingsStore, LocationFollowsTheUsersConfigurationFolder) {
    EXPECT_EQ(SettingsFileName(), Store());
    ::setenv("HOME", "/home/ann", 1);
    ::setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(SettingsFileName(), "/home/ann/.config/Brantwick/Tarvelin.conf");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFileName(), "/home/ann/.config/Brantwick/Tarvelin.conf");
}

// The name mixes bytes that are not valid UTF-8 with characters that have a meaning in an INI
// file: backslash, comma, quote, newline and semicolon. Each must come back as itself.
TEST_F(SettingsStore, ValuesComeBackTypedAndNamesKeepEveryByte) {
    const std::string name = std::string("/srv/\xff\xfe\\*.txt, \"a\"\n;x\0y", 21);
    {
        // The block ends the writer's life, so the second Open() below can take its values only
        // from the file.
        const auto registry = Open();
        EXPECT_FALSE(registry->ValueExists("fileSpec"));
        EXPECT_EQ(registry->ReadString("fileSpec"), "");
        registry->WriteString("fileSpec", name);
        registry->WriteInteger("convertFrom", -5);
        registry->WriteBool("testMode", false);
        registry->WriteBool("other", true);
        registry->WriteString("empty", "");
    }
    const std::string text = ReadBytes(Store());
    EXPECT_TRUE(text.starts_with(kSection)) << text;
    // Negative numbers are stored as 32-bit two's complement: 0x100000000 - 5 = 0xfffffffb.
    EXPECT_NE(text.find(kPrefix + "convertFrom=dword:fffffffb\n"), std::string::npos) << text;
    // The test holds whether char is signed or not: a byte from 0x80 up is either negative or
    // above 0x7f, and fails both ways.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7f; }))
        << "bytes of names go into the file as escapes";

    const auto registry = Open();
    EXPECT_TRUE(registry->ValueExists("FILESPEC"));
    EXPECT_EQ(registry->ReadString("fileSpec"), name);
    EXPECT_EQ(registry->ReadString("empty"), "");
    EXPECT_EQ(registry->ReadInteger("convertFrom"), -5);
    EXPECT_FALSE(registry->ReadBool("testMode"));
    EXPECT_TRUE(registry->ReadBool("other"));
}

// The file as the store before QSettings wrote it, with the lock file it left behind for good (an
// empty one, its time that of the last save): the window shows what was saved.
TEST_F(SettingsStore, FileOfTheStoreBeforeIsReadAsItWasSaved) {
    PutStore("; Tarvelin's settings\n[Other]\nk=v\n\n" + kSection + kPrefix +
             "convertFrom=dword:5a17c3e9\n" + kPrefix + "convertTo=dword:5a17c3e8\n" + kPrefix +
             "fileSpec=@ByteArray(/srv/caf\\xe9/*.txt)\n" + kPrefix + "testMode=dword:00000000\n");
    WriteBytes(Store() + ".lock", "");
    // An hour-old time marks the lock file as a leftover; opening must not take it for a lock that
    // somebody holds.
    const auto lastSave = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(Store() + ".lock", lastSave);
    const auto registry = Open();
    EXPECT_EQ(GetString(*registry, "fileSpec", ""), "/srv/caf\xe9/*.txt");
    // GetInt does not hand out the stored number itself: 0x5a17c3e9 reads as 3 and 0x5a17c3e8 as
    // 2. The defaults passed here differ from the expected results, so a value that was not found
    // would show.
    EXPECT_EQ(GetInt(*registry, "convertFrom", -1), 3);
    EXPECT_EQ(GetInt(*registry, "convertTo", -1), 2);
    EXPECT_FALSE(GetBool(*registry, "testMode", true));
}

// What a hand edit can put into the file, and what each read makes of it.
struct HandEdit {
    const char* label;
    const char* line;     // the value's name is "v"
    const char* string;   // what ReadString gives, or the error it raises
    const char* integer;  // ReadInteger's number as text, or its error
};

// GoogleTest finds this by the argument's namespace and prints the label in its messages instead
// of the struct's raw bytes.
void PrintTo(const HandEdit& edit, std::ostream* out) { *out << edit.label; }

// TestWithParam would bring in testing::Test a second time beside the fixture's, so only the
// parameter interface is added.
class HandEditedValue : public SettingsStore, public testing::WithParamInterface<HandEdit> {};

// The same line is read as both types. A number is turned into text and an error into its message,
// so one string per read can state either outcome.
TEST_P(HandEditedValue, ReadsAsItsTypeOrAsTheOther) {
    PutStore(kSection + kPrefix + GetParam().line + "\n");
    const auto registry = Open();
    ASSERT_TRUE(registry->ValueExists("v"));
    EXPECT_EQ(ValueOrError([&] { return registry->ReadString("v"); }), GetParam().string);
    EXPECT_EQ(ValueOrError([&] { return registry->ReadInteger("v"); }), GetParam().integer);
}

// Both reads refuse with the same text; the two names only tell the table's reader which read is
// meant.
constexpr const char* kNotInteger = "Invalid data type for 'v'";
constexpr const char* kNotString = "Invalid data type for 'v'";

// Only "dword:" followed by hex digits, at most eight of them, is an integer. 2A gives 2 * 16 + 10
// = 42, and ffffffff wraps to -1. With nine digits, a sign or no hex digits the whole text stays a
// string, and a bare 5 is a string as well. An unquoted comma makes QSettings read a list, which
// neither read accepts.
INSTANTIATE_TEST_SUITE_P(
    Lines, HandEditedValue,
    testing::Values(
        HandEdit{"PlainText", "v=/home/ann/*.txt", "/home/ann/*.txt", kNotInteger},
        HandEdit{"PlainNumber", "v=5", "5", kNotInteger},
        HandEdit{"QuotedByteArray", "v=\"@ByteArray(\\xff.txt)\"", "\xff.txt", kNotInteger},
        HandEdit{"Integer", "v=dword:0000002a", kNotString, "42"},
        HandEdit{"IntegerInCapitals", "v=DWORD:2A", kNotString, "42"},
        HandEdit{"NegativeInteger", "v=dword:ffffffff", kNotString, "-1"},
        HandEdit{"IntegerWithoutDigits", "v=dword:zz", "dword:zz", kNotInteger},
        HandEdit{"IntegerOfNineDigits", "v=dword:123456789", "dword:123456789", kNotInteger},
        HandEdit{"IntegerWithASign", "v=dword:-1", "dword:-1", kNotInteger},
        HandEdit{"List", "v=a, b", kNotString, kNotInteger},
        HandEdit{"TypeQtDoesNotKnow", "v=@Invalid()", kNotString, kNotInteger}),
    [](const auto& info) { return std::string(info.param.label); });

// An absent integer raises, whereas an absent string reads as empty. Slash and backslash are
// refused in names because QSettings uses them to separate groups.
TEST_F(SettingsStore, AbsentIntegerAndNamesThatCannotBeStored) {
    const auto registry = Open();
    EXPECT_EQ(ErrorOf([&] { registry->ReadInteger("absent"); }), "Failed to get data for 'absent'");
    for (const char* name : {"", "a/b", "a\\b"})
        EXPECT_EQ(ErrorOf([&] { registry->WriteString(name, "x"); }),
                  std::string("Failed to set data for '") + name + "'");
}

// The write must find the existing line despite the other spelling. A second line "TESTMODE" would
// leave two values that match the same name.
TEST_F(SettingsStore, NamesMatchWithoutRegardToLetterCaseAndKeepTheirSpelling) {
    PutStore(kSection + kPrefix + "testMode=dword:00000001\n");
    Open()->WriteBool("TESTMODE", false);
    const std::string text = ReadBytes(Store());
    EXPECT_NE(text.find(kPrefix + "testMode=dword:00000000"), std::string::npos) << text;
    EXPECT_EQ(text.find("TESTMODE"), std::string::npos) << text;
}

TEST_F(SettingsStore, OtherKeysAndValuesSurviveASave) {
    // Besides a second value of the same key, the file holds another key in the same section and a
    // section of its own. A save has to carry all of them over, so the last two are looked up in
    // the raw text.
    PutStore(kSection + kPrefix + "kept=yes\n" + kPrefix + "fileSpec=old\n" +
             "OTHER\\Key\\v=1\n[HKEY_USERS]\nSomeone\\k=v\n");
    Open()->WriteString("fileSpec", "new");
    const auto registry = Open();
    EXPECT_EQ(registry->ReadString("kept"), "yes");
    EXPECT_EQ(registry->ReadString("fileSpec"), "new");
    const std::string text = ReadBytes(Store());
    EXPECT_NE(text.find("OTHER\\Key\\v=1"), std::string::npos) << text;
    EXPECT_NE(text.find("[HKEY_USERS]\nSomeone\\k=v"), std::string::npos) << text;
}

// A file that Qt reports as garbled (here a section header that is never closed) is not opened
// and stays as it is; a comment may hold anything.
TEST_F(SettingsStore, FileQtCannotReadIsLeftAlone) {
    const std::string garbled = kSection + kPrefix + "fileSpec=/a/*.*\n[HKEY_USERS\nk=v\n";
    PutStore(garbled);
    EXPECT_FALSE(Opens());
    EXPECT_EQ(ReadBytes(Store()), garbled);

    // Read as data, the open quote or the backslash at the line's end could swallow the next line,
    // and v would be lost.
    PutStore(kSection + "; a comment may hold \" and end in \\\n" + kPrefix + "v=1\n");
    EXPECT_EQ(Open()->ReadString("v"), "1");
}

TEST_F(SettingsStore, MissingStoreIsNotCreatedWithoutLeaveToCreate) {
    IniRegistry registry(HKEY_LOCAL_MACHINE);
    // The second argument gives leave to create the key. After the refusal the object can still be
    // asked: it reports no values, and a write raises.
    EXPECT_FALSE(registry.OpenKey(kKey, false));
    EXPECT_FALSE(std::filesystem::exists(Store()));
    EXPECT_FALSE(registry.ValueExists("fileSpec"));
    EXPECT_THROW(registry.WriteString("fileSpec", "x"), ERegistryException);
    EXPECT_TRUE(Opens(true)) << "a key that may be created opens";
}

// Every way the store can be out of reach means a key that cannot be opened, and the store
// itself is left exactly as it was.
TEST_F(SettingsStore, StoreOutOfReachCountsAsAKeyThatCannotBeOpened) {
    const std::string inside = kSection + kPrefix + "fileSpec=keep\n";
    PutStore(inside);
    ::chmod(Store().c_str(), 0444);
    // Mode 0444 still allows reading, so the refusal shows that opening a key demands write access
    // as well.
    EXPECT_FALSE(Opens()) << "read-only store";
    ::chmod(Store().c_str(), 0644);
    EXPECT_EQ(ReadBytes(Store()), inside);

    // A lock that is a folder could never be taken.
    std::filesystem::create_directory(Store() + ".lock");
    EXPECT_FALSE(Opens()) << "a lock that can never be taken";
    std::filesystem::remove(Store() + ".lock");
    EXPECT_EQ(ReadBytes(Store()), inside);

    std::filesystem::remove(Store());
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. A store
    // that opened it blindly would hang the test.
    ASSERT_EQ(::mkfifo(Store().c_str(), 0600), 0);
    EXPECT_FALSE(Opens()) << "a pipe in its place must not block the start";
    std::filesystem::remove(Store());

    std::filesystem::create_directory(Store());
    EXPECT_FALSE(Opens()) << "a folder in its place";

    // With a plain file as the parent, no folder can be made below it, whatever rights the user
    // has.
    WriteBytes(config_.Path() + "/file", "");
    ::setenv("XDG_CONFIG_HOME", (config_.Path() + "/file/below").c_str(), 1);
    EXPECT_FALSE(Opens()) << "configuration folder that cannot be created";
}

// One key stays open throughout while its file is disturbed in four ways. Each write has to raise.
TEST_F(SettingsStore, FailedSaveRaisesAndLeavesTheOldStoreWhole) {
    const auto registry = Open();
    registry->WriteString("fileSpec", "old");
    // A write saves at once, so the file already holds "old" although the key is still open.
    const std::string before = ReadBytes(Store());

    {
        // The limit equals the present size, so the old content would just fit. Replacing the 3
        // letters of "old" with 100 makes the file 97 bytes too long.
        test::FileSizeLimit full(before.size());
        EXPECT_EQ(ErrorOf([&] { registry->WriteString("fileSpec", std::string(100, 'n')); }),
                  "Failed to set data for 'fileSpec'")
            << "a full disk";
    }
    EXPECT_EQ(ReadBytes(Store()), before);

    // The key was opened before this folder appeared, so the failure shows that the lock is taken
    // anew for each save.
    std::filesystem::create_directory(Store() + ".lock");
    EXPECT_EQ(ErrorOf([&] { registry->WriteString("fileSpec", "new"); }),
              "Failed to set data for 'fileSpec'")
        << "a lock that can never be taken";
    std::filesystem::remove(Store() + ".lock");
    EXPECT_EQ(ReadBytes(Store()), before);

    // The file garbled by hand while the key was open.
    PutStore(before + "[late\n");
    // The damage came after the key was opened, so a save has to look at the file again. The hand
    // edit must survive the refusal.
    EXPECT_EQ(ErrorOf([&] { registry->WriteInteger("convertTo", 1); }),
              "Failed to set data for 'convertTo'");
    EXPECT_EQ(ReadBytes(Store()), before + "[late\n");

    // A pipe put in its place while the key was open must not hold up the close.
    std::filesystem::remove(Store());
    ASSERT_EQ(::mkfifo(Store().c_str(), 0600), 0);
    EXPECT_EQ(ErrorOf([&] { registry->WriteInteger("convertTo", 1); }),
              "Failed to set data for 'convertTo'");
    std::filesystem::remove(Store());
    WriteBytes(Store(), before);

    // The whole listing is compared, so a temporary file left by any of the failed saves would
    // show up here too.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Tarvelin.conf"})
        << "nothing left beside the store, not even its lock";
}

// The other copy is another process, as it is when two windows close at the same time.
TEST_F(SettingsStore, TwoCopiesSavingTheirOwnValuesKeepBoth) {
    // Opened before the other process writes, so this key has never seen convertTo. Its own save
    // must merge with the file instead of replacing it.
    const auto first = Open();
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    // The child leaves through _exit(), which skips the destructors and exit handlers it
    // inherited; otherwise it would tear down the parent's fixture. Its exit code tells whether
    // the key opened.
    if (other == 0) {
        IniRegistry second(HKEY_LOCAL_MACHINE);
        bool saved = second.OpenKey(kKey, true);
        if (saved) second.WriteInteger("convertTo", 1);
        ::_exit(saved ? 0 : 1);
    }
    int status = 0;
    // Waiting here fixes the order: the other save is complete before the first key writes.
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    first->WriteString("fileSpec", "from first");
    const auto reader = Open();
    EXPECT_EQ(reader->ReadString("fileSpec"), "from first");
    EXPECT_EQ(reader->ReadInteger("convertTo"), 1);
}

}  // namespace
}  // namespace tarvelin
