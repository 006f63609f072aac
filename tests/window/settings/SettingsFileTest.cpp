// What a save does to the settings file: the values it writes change, every other value stays as
// Qt read it; one replacement per save; and a copy that saves is waited for.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLockFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SettingsStore.h"
#include "support/FileSizeLimit.h"

namespace tarvelin {
namespace {

using test::ErrorOf;
using test::kPrefix;
using test::kSection;
using test::Open;
using test::QtValuesOf;
using test::ReadBytes;
using test::SettingsStore;

const std::vector<TRegistryValue> kSave = {{"fileSpec", std::string("/srv/notes/*.txt")},
                                           {"convertFrom", 1},
                                           {"convertTo", 2},
                                           {"testMode", 0}};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

void ExpectSaved(const IniRegistry& registry) {
    EXPECT_EQ(registry.ReadString("fileSpec"), "/srv/notes/*.txt");
    EXPECT_EQ(registry.ReadInteger("convertFrom"), 1);
    EXPECT_EQ(registry.ReadInteger("convertTo"), 2);
    EXPECT_FALSE(registry.ReadBool("testMode"));
}

// The values of the file that are not the key's.
std::map<std::string, std::string> OtherValues(const std::string& path) {
    auto values = QtValuesOf(path);
    std::erase_if(values, [](const auto& value) {
        return value.first.starts_with("HKEY_LOCAL_MACHINE/SOFTWARE/Brantwick/Tarvelin/");
    });
    return values;
}

class SettingsFile : public SettingsStore {};

struct OtherContent {
    const char* label;
    std::string text;
};

void PrintTo(const OtherContent& other, std::ostream* out) { *out << other.label; }

class OtherContentOfTheFile : public SettingsStore,
                              public testing::WithParamInterface<OtherContent> {};

// QSettings writes the whole file anew: comments, the order of the lines and bytes typed in by
// hand go, but every other key keeps the value Qt read, and the key's values are added.
TEST_P(OtherContentOfTheFile, KeepsItsValuesThroughASave) {
    PutStore(GetParam().text);
    const auto before = OtherValues(Store());
    Open()->WriteValues(kSave);
    const std::string saved = ReadBytes(Store());
    EXPECT_EQ(OtherValues(Store()), before) << saved;
    EXPECT_EQ(Count(saved, kSection), 1u) << saved;
    ExpectSaved(*Open());

    Open()->WriteValues(kSave);
    EXPECT_EQ(ReadBytes(Store()), saved) << "a second save changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Files, OtherContentOfTheFile,
    testing::Values(OtherContent{"NotUtf8", "[Other]\nname=caf\xe9\n"},
                    OtherContent{"EscapeQtDoesNotKnow", "[Other]\nk=\\u00e9\\x41\n"},
                    OtherContent{"Comments", "; a note\n[Other]\nk=v ; it\"s a note\n"},
                    OtherContent{"DosLineBreaks", "[Other]\r\nk=v\r\n"},
                    OtherContent{"BlanksListsAndEscapedNames",
                                 "[Other]\n  k  =  v  \nlist=a, b,c\nk%zz=1\na/b=1\n"},
                    OtherContent{"KeyBeforeAnySection", "top=1\n[Other]\nk=v\n"},
                    OtherContent{"KeyTwiceAndInTwoCases", "[Other]\na=1\na=2\nK=v\nk=w\n"},
                    OtherContent{"ByteArrayNeverClosed", "[Other]\nk=@ByteArray(abc\nz=v\\0w\n"},
                    OtherContent{"GeneralSections", "[General]\nk=v\n[%General]\nz=1\n"},
                    OtherContent{"NoFinalLineBreak", "[Other]\nno=final line break"},
                    OtherContent{"KeyValuesAlready", "[Other]\nk=v\n\n" + kSection + kPrefix +
                                                         "fileSpec=old\n" + kPrefix + "kept=1\n" +
                                                         kPrefix +
                                                         "convertTo=dword:00000000\n\n[Z]\nz=1\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsFile, SaveWritesEachValueOnceWhereverItWasBefore) {
    PutStore("[Other]\nk=v\n\n" + kSection + kPrefix + "fileSpec=old\n" + kPrefix + "kept=1\n" +
             kPrefix + "convertTo=dword:00000000\n" + "\n[Z]\nz=1\n");
    for (int i = 0; i < 3; ++i) Open()->WriteValues(kSave);
    const std::string saved = ReadBytes(Store());
    EXPECT_EQ(Count(saved, "fileSpec="), 1u) << saved;
    EXPECT_EQ(Count(saved, "convertTo="), 1u) << saved;
    EXPECT_EQ(Count(saved, kSection), 1u) << saved;
    const auto registry = Open();
    ExpectSaved(*registry);
    EXPECT_EQ(registry->ReadString("kept"), "1");
}

// Qt reads a key spelt in two sections as one (which of them it takes depends on how it is
// asked); the save writes it once, and it reads as saved.
TEST_F(SettingsFile, ValueSpeltInTwoSectionsIsSavedAsOne) {
    PutStore(
        "[HKEY_LOCAL_MACHINE/SOFTWARE]\nBrantwick\\Tarvelin\\fileSpec=x\n"
        "[HKEY_LOCAL_MACHINE/SOFTWARE/Brantwick]\nTarvelin\\fileSpec=z\n");
    const auto registry = Open();
    const std::string read = registry->ReadString("fileSpec");
    EXPECT_TRUE(read == "x" || read == "z") << read;
    registry->WriteString("fileSpec", "new");
    EXPECT_EQ(Open()->ReadString("fileSpec"), "new");
    EXPECT_EQ(Count(ReadBytes(Store()), "fileSpec="), 1u) << ReadBytes(Store());
}

struct TypedPattern {
    const char* label;
    std::string value;  // as typed into the file
    std::string read;
};

void PrintTo(const TypedPattern& typed, std::ostream* out) { *out << typed.label; }

class PatternTypedInByHand : public SettingsStore,
                             public testing::WithParamInterface<TypedPattern> {};

// Qt reads bytes that are not UTF-8 as U+FFFD, or drops them at the end of a value; the next
// save keeps the pattern as it was read.
TEST_P(PatternTypedInByHand, IsReadAsQtReadsItAndSavedSo) {
    PutStore(kSection + kPrefix + "fileSpec=" + GetParam().value + "\n");
    const auto registry = Open();
    ASSERT_EQ(registry->ReadString("fileSpec"), GetParam().read);
    registry->WriteString("fileSpec", registry->ReadString("fileSpec"));
    EXPECT_EQ(Open()->ReadString("fileSpec"), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternTypedInByHand,
    testing::Values(TypedPattern{"Utf8", "/srv/caf\xc3\xa9/*.txt", "/srv/caf\xc3\xa9/*.txt"},
                    TypedPattern{"NotUtf8", "/srv/caf\xe9/*.txt", "/srv/caf\xef\xbf\xbd/*.txt"},
                    TypedPattern{"QuotedWithAComma", "\"/srv/a, caf\xe9/*.txt\"",
                                 "/srv/a, caf\xef\xbf\xbd/*.txt"},
                    TypedPattern{"WithAComment", "/srv/caf\xe9/*.txt  ; a note",
                                 "/srv/caf\xef\xbf\xbd/*.txt"},
                    TypedPattern{"NotUtf8AtTheEnd", "/srv/caf\xe9", "/srv/caf"},
                    TypedPattern{"WithAnEscape", "/srv/caf\xe9\\x41", "/srv/cafA"}),
    [](const auto& info) { return std::string(info.param.label); });

// Only a line break ends a comment, whatever it holds; a quote in one is no garble.
TEST_F(SettingsFile, QuoteInACommentAfterAValueIsRead) {
    PutStore(kSection + kPrefix + "fileSpec=/a/*.txt ; it\"s mine\n" + kPrefix +
             "testMode=dword:00000000\n");
    const auto registry = Open();
    EXPECT_EQ(registry->ReadString("fileSpec"), "/a/*.txt");
    EXPECT_FALSE(registry->ReadBool("testMode"));
}

// Only as much is written as comes before the first value that cannot be; the error names it.
TEST_F(SettingsFile, BatchStopsAtTheFirstValueThatCannotBeWritten) {
    auto registry = Open();
    EXPECT_EQ(ErrorOf([&] {
                  registry->WriteValues({{"first", 1}, {"bad/name", 2}, {"after", 3}});
              }),
              "Failed to set data for 'bad/name'");
    registry = Open();
    EXPECT_EQ(registry->ReadInteger("first"), 1);
    EXPECT_FALSE(registry->ValueExists("after"));

    // Where the one replacing fails, nothing is written, and the error names the first value.
    const std::string before = ReadBytes(Store());
    {
        test::FileSizeLimit full(before.size());
        EXPECT_EQ(ErrorOf([&] { registry->WriteValues(kSave); }),
                  "Failed to set data for 'fileSpec'");
    }
    EXPECT_EQ(ReadBytes(Store()), before);
}

// The names that were renamed or linked into the folder while `action` ran.
std::vector<std::string> PutInto(const std::string& folder, const std::function<void()>& action) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO | IN_CREATE);
    action();
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            names.push_back(event->len > 0 ? event->name : "");
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    return names;
}

TEST_F(SettingsFile, SaveOfFourValuesReplacesTheFileOnce) {
    PutStore(kSection + kPrefix + "fileSpec=old\n");
    const auto registry = Open();
    const auto put = PutInto(Folder(), [&] { registry->WriteValues(kSave); });
    EXPECT_EQ(std::count(put.begin(), put.end(), "Tarvelin.conf"), 1);
}

// A file of about 2 MiB, as a user's hand could make it.
std::string LargeFile() {
    std::string text = "[Other]\n";
    for (int i = 0; text.size() < 2 * 1024 * 1024; ++i)
        text += "key" + std::to_string(i) + "=" + std::string(60, 'v') + "\n";
    return text;
}

// Each copy is a process of its own, as two windows that close at the same time are.
TEST_F(SettingsFile, TwoCopiesClosingAtOnceWithALargeFileKeepBothSaves) {
    PutStore(LargeFile());
    const auto large = QtValuesOf(Store());
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> copies;
    for (const char* copy : {"a", "b"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            IniRegistry registry(HKEY_LOCAL_MACHINE);
            bool saved = registry.OpenKey(test::kKey, true);
            char byte;
            saved = saved && ::read(go[0], &byte, 1) == 0;
            try {
                std::vector<TRegistryValue> values;
                for (const char* name : {"1", "2", "3", "4"})
                    values.push_back({std::string(copy) + name, std::string(copy)});
                if (saved) registry.WriteValues(values);
            } catch (const ERegistryException&) {
                saved = false;
            }
            ::_exit(saved ? 0 : 1);
        }
        copies.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);  // both start saving now
    for (const pid_t pid : copies) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto registry = Open();
    for (const char* name : {"a1", "a4", "b1", "b4"})
        EXPECT_EQ(registry->ReadString(name), std::string(1, name[0]));
    EXPECT_EQ(OtherValues(Store()), large);
}

// A copy that starts while another one saves waits for the save and reads what it saved, where
// it would otherwise show what was there before.
TEST_F(SettingsFile, StartDuringAnotherCopysLongSaveReadsWhatItSaved) {
    PutStore(kSection + kPrefix + "fileSpec=old\n");
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        // The lock as QSettings takes it for a save.
        QLockFile lock(QString::fromStdString(Store() + ".lock"));
        const bool locked = lock.tryLock(0);
        ::close(held[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        test::WriteBytes(Store() + ".new", kSection + kPrefix + "fileSpec=saved\n");
        ::rename((Store() + ".new").c_str(), Store().c_str());
        lock.unlock();
        ::_exit(locked ? 0 : 1);
    }
    ::close(held[1]);
    char byte;
    ASSERT_EQ(::read(held[0], &byte, 1), 0) << "the other copy holds the lock";
    ::close(held[0]);
    EXPECT_EQ(Open()->ReadString("fileSpec"), "saved");
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace tarvelin
