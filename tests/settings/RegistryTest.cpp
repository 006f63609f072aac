/*
 * Checks the registry calls against the text file that backs them. Tests either write through a
 * registry or plant raw bytes in the store, then compare the bytes on disk with what a newly
 * opened registry reads. The environment variable for the configuration folder has to be set
 * before a registry is opened, since the store's path follows from it. Failures show up in two
 * ways: opening a key returns false, while reading or writing a value throws ERegistryException.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "engine/io/FileOps.h"
#include "support/TempFolder.h"
#include "window/system/Registry.h"
#include "window/system/RegistryFile.h"

namespace tarvelin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

constexpr const char* kKey = "SOFTWARE\\Brantwick\\Tarvelin";
// The header line that kKey gets in the store, with the root key's name in front. Tests compare
// whole files against it, so it has to match byte for byte.
const std::string kSection = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brantwick\\Tarvelin]\n";

// Each test gets its own configuration folder through XDG_CONFIG_HOME.
class RegistryFile : public testing::Test {
  protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1); }

    std::string Store() const { return config_.Path() + "/Brantwick/Tarvelin.reg"; }
    void PutStore(const std::string& bytes) const {
        std::filesystem::create_directories(config_.Path() + "/Brantwick");
        WriteBytes(Store(), bytes);
    }
    // Directory order is unspecified, so the result compares reliably only with a list of at most
    // one name.
    std::vector<std::string> FilesBesideStore() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(config_.Path() + "/Brantwick"))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Opens with leave to create, so a missing store is made here. The check is an EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    static std::unique_ptr<TRegistry> Open() {
        auto registry = std::make_unique<TRegistry>();
        registry->SetRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(registry->OpenKey(kKey, true));
        return registry;
    }

    TempFolder config_;
};

TEST_F(RegistryFile, StoreLocationFollowsTheUsersConfigurationFolder) {
    EXPECT_EQ(RegistryStoreFileName(), Store());
    ::setenv("HOME", "/home/ann", 1);
    ::setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    // A relative path counts as if the variable were unset, so this case and the next both fall
    // back to .config below HOME.
    EXPECT_EQ(RegistryStoreFileName(), "/home/ann/.config/Brantwick/Tarvelin.reg");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryStoreFileName(), "/home/ann/.config/Brantwick/Tarvelin.reg");
}

TEST_F(RegistryFile, FirstOpenCreatesTheKeyAndValuesComeBackTyped) {
    {
        const auto opened = Open();
        TRegistry& registry = *opened;
        // Opening alone already writes the header and an empty section, before any value is set.
        EXPECT_EQ(ReadBytes(Store()), "REGEDIT4\n\n" + kSection);
        EXPECT_FALSE(registry.ValueExists("fileSpec"));
        EXPECT_EQ(registry.ReadString("fileSpec"), "");
        registry.WriteString("fileSpec", "/srv/\xff\xfe\\*.txt");
        registry.WriteInteger("convertFrom", -5);
        registry.WriteBool("testMode", false);
        registry.WriteBool("other", true);
    }
    // Values stand in the order they were written. The backslash is doubled, while the bytes ff
    // and fe go in raw. Integers are 32-bit two's complement in hex: -5 is 4294967296 - 5 =
    // 4294967291, or fffffffb. Booleans share the dword form as 0 and 1.
    EXPECT_EQ(ReadBytes(Store()), "REGEDIT4\n\n" + kSection +
                                      "\"fileSpec\"=\"/srv/\xff\xfe\\\\*.txt\"\n"
                                      "\"convertFrom\"=dword:fffffffb\n"
                                      "\"testMode\"=dword:00000000\n"
                                      "\"other\"=dword:00000001\n");
    const auto opened = Open();
    TRegistry& registry = *opened;
    // Value names match without regard to case, though the store keeps the spelling that was
    // written.
    EXPECT_TRUE(registry.ValueExists("FILESPEC"));
    EXPECT_EQ(registry.ReadString("fileSpec"), "/srv/\xff\xfe\\*.txt");
    EXPECT_EQ(registry.ReadInteger("convertFrom"), -5);
    EXPECT_FALSE(registry.ReadBool("testMode"));
    EXPECT_TRUE(registry.ReadBool("other"));
}

TEST_F(RegistryFile, ReadingTheOtherTypeRaisesTheRegistryError) {
    PutStore("REGEDIT4\n" + kSection + "\"s\"=\"x\"\n\"i\"=dword:00000001\n\"g\"=dword:xyz\n");
    const auto opened = Open();
    TRegistry& registry = *opened;
    // Turns the outcome of a read into text, so that a read which fails to throw shows up as a
    // mismatch with "no error" instead of passing unnoticed.
    const auto message = [](auto&& read) -> std::string {
        try {
            read();
        } catch (const ERegistryException& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([&] { registry.ReadInteger("s"); }), "Invalid data type for 's'");
    EXPECT_EQ(message([&] { registry.ReadBool("s"); }), "Invalid data type for 's'");
    EXPECT_EQ(message([&] { registry.ReadString("i"); }), "Invalid data type for 'i'");
    // A value whose data cannot be parsed still exists: reading it reports a wrong type, whereas a
    // name that is not there gets the other message.
    EXPECT_TRUE(registry.ValueExists("g"));
    EXPECT_EQ(message([&] { registry.ReadInteger("g"); }), "Invalid data type for 'g'");
    EXPECT_EQ(message([&] { registry.ReadInteger("absent"); }), "Failed to get data for 'absent'");
}

TEST_F(RegistryFile, GarbledStoreKeepsWhatItCanReadAndLosesNothingOnSave) {
    // Mixes junk before the section, a dword without digits, a name without its closing quote and
    // a section under another root. Only the fileSpec line is a well-formed value of the opened
    // key.
    const std::string garbled = "REGEDIT4\n\x01\x02 junk [\n" + kSection +
                                "\"fileSpec\"=\"/a/*.*\"\n\"convertFrom\"=dword:\n"
                                "\"testMode\n=== more junk\n[HKEY_USERS\\Kept]\n\"k\"=\"v\"\n";
    PutStore(garbled);
    const auto opened = Open();
    TRegistry& registry = *opened;
    EXPECT_EQ(registry.ReadString("fileSpec"), "/a/*.*");
    EXPECT_THROW(registry.ReadInteger("convertFrom"), ERegistryException);
    EXPECT_FALSE(registry.ValueExists("testMode"));

    registry.WriteInteger("convertTo", 2);
    const std::string after = ReadBytes(Store());
    // The save must carry over lines it could not parse, as well as sections that belong to other
    // keys.
    EXPECT_NE(after.find("\x01\x02 junk [\n"), std::string::npos);
    EXPECT_NE(after.find("=== more junk\n[HKEY_USERS\\Kept]\n\"k\"=\"v\"\n"), std::string::npos);
    // The new value goes straight after the convertFrom line, whose empty dword is written back as
    // it stood and not repaired.
    EXPECT_NE(after.find("\"fileSpec\"=\"/a/*.*\"\n\"convertFrom\"=dword:\n"
                         "\"convertTo\"=dword:00000002\n"),
              std::string::npos);
}

TEST_F(RegistryFile, MissingStoreIsNotCreatedWithoutLeaveToCreate) {
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(registry.OpenKey(kKey, false));
    EXPECT_FALSE(std::filesystem::exists(Store()));
    EXPECT_FALSE(registry.ValueExists("fileSpec"));
    // The failed open left no key to write to, so the write throws instead of quietly creating the
    // store.
    EXPECT_THROW(registry.WriteString("fileSpec", "x"), ERegistryException);
}

// Every way the store can be out of reach means a key that cannot be opened, and the store
// itself is left exactly as it was.
TEST_F(RegistryFile, StoreOutOfReachCountsAsAKeyThatCannotBeOpened) {
    const std::string inside = "REGEDIT4\n" + kSection + "\"fileSpec\"=\"keep\"\n";
    // Uses a new registry each time and asks for creation, so a false result comes from the state
    // of the store and not from an earlier open or a lack of leave to create.
    const auto opens = [&] {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        return registry.OpenKey(kKey, true);
    };

    PutStore(inside);
    ::chmod(Store().c_str(), 0444);
    EXPECT_FALSE(opens()) << "read-only store";
    ::chmod(Store().c_str(), 0644);
    EXPECT_EQ(ReadBytes(Store()), inside);

    // A save renames a new file over the store's name. A second hard link would go on naming the
    // old content, so the two names would drift apart.
    std::filesystem::create_hard_link(Store(), config_.Path() + "/second-name");
    EXPECT_FALSE(opens()) << "store with a second hard link, which a save would split";
    std::filesystem::remove(config_.Path() + "/second-name");

    std::filesystem::remove(Store());
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(Store().c_str(), 0600), 0);
    EXPECT_FALSE(opens()) << "a pipe in its place must not block the start";
    std::filesystem::remove(Store());

    std::filesystem::create_directory(Store());
    EXPECT_FALSE(opens()) << "a folder in its place";

    // A regular file in the middle of the path makes creating the folder fail whatever the user's
    // rights are, so this holds for root too.
    WriteBytes(config_.Path() + "/file", "");
    ::setenv("XDG_CONFIG_HOME", (config_.Path() + "/file/below").c_str(), 1);
    EXPECT_FALSE(opens()) << "configuration folder that cannot be created";
}

TEST_F(RegistryFile, FailedSaveRaisesAndLeavesTheOldStoreWhole) {
    const auto opened = Open();
    TRegistry& registry = *opened;
    registry.WriteString("fileSpec", "old");
    const std::string before = ReadBytes(Store());

    // Copies the active operations and swaps out just one, so the rest of the save runs for real.
    // The comma expression sets errno and then yields -1, as a failing system call would.
    const auto failing = [](bool failWrite) {
        FileOps ops = ActiveFileOps();
        if (failWrite)
            ops.write = [](int, const void*, std::size_t) -> ssize_t { return errno = ENOSPC, -1; };
        else
            ops.rename = [](int, const char*, const char*, bool) { return errno = EIO, -1; };
        return ops;
    };
    // The two rounds fail at different stages: first while the new content is written, then when
    // the finished file should take the store's name. Both must look the same to the caller.
    for (const bool failWrite : {true, false}) {
        ScopedFileOps scoped(failing(failWrite));
        try {
            registry.WriteString("fileSpec", "new");
            ADD_FAILURE() << "no error";
        } catch (const ERegistryException& e) {
            EXPECT_STREQ(e.what(), "Failed to set data for 'fileSpec'");
        }
        EXPECT_EQ(ReadBytes(Store()), before);
        // The store has to be the only file left, so a failed save must also remove whatever
        // temporary file it made.
        EXPECT_EQ(FilesBesideStore(), std::vector<std::string>{"Tarvelin.reg"});
    }
    // Reads through a new registry, outside the scope of the replaced operations, to show that the
    // old value is still usable and not merely present as bytes.
    EXPECT_EQ(Open()->ReadString("fileSpec"), "old");
}

TEST_F(RegistryFile, TwoCopiesSavingTheirOwnValuesKeepBoth) {
    // Both copies open before either one writes, so the second loaded a store without fileSpec. If
    // its save wrote back only what it had loaded, "from first" would be lost; it has to merge its
    // value into the file as it is now.
    const auto first = Open();
    const auto second = Open();
    first->WriteString("fileSpec", "from first");
    second->WriteInteger("convertTo", 1);
    const auto reader = Open();
    EXPECT_EQ(reader->ReadString("fileSpec"), "from first");
    EXPECT_EQ(reader->ReadInteger("convertTo"), 1);
}

}  // namespace
}  // namespace tarvelin
