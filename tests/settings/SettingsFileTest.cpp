// What a save does to the settings file: the lines of the values it writes change, nothing else;
// one reading and one replacing per save; and a copy that saves is waited for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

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

void ExpectSaved(TRegistry& registry) {
    EXPECT_EQ(registry.ReadString("fileSpec"), "/srv/notes/*.txt");
    EXPECT_EQ(registry.ReadInteger("convertFrom"), 1);
    EXPECT_EQ(registry.ReadInteger("convertTo"), 2);
    EXPECT_FALSE(registry.ReadBool("testMode"));
}

class SettingsFile : public SettingsStore {};

// Besides the key's values a file may hold what QSettings, rewriting the whole file, would change
// or lose. A save keeps every byte of it and adds its own section after it.
TEST_F(SettingsFile, SaveKeepsEveryOtherByteOfTheFile) {
    const std::string others[] = {
        "[Other]\nname=caf\xe9\n",                  // not UTF-8
        "[Other]\nk=@Variant(\\0\\0\\0\\x7f)\n",    // a type Qt does not know
        "[Other]\nk=\\u00e9\\x41\n",                // an escape Qt does not know
        "; a note\n[Other]\nk=v ; it\"s a note\n",  // comments, one holding a quote
        "[Other]\r\nk=v\r\n",                       // DOS line breaks
        "[Other]\n  k  =  v  \nlist=a, b,c\nk%zz=1\na/b=1\n",
        "top=1\n[Other]\nk=v\n",          // a key before any section
        "[Other]\na=1\na=2\nK=v\nk=w\n",  // a key twice, and two letter cases
        "[Other]\nk=@ByteArray(abc\nz=v\\0w\n",
        "[General]\nk=v\n[%General]\nz=1\n",
        "[Other]\nno=final line break",
    };
    for (const std::string& other : others) {
        SCOPED_TRACE(other);
        PutStore(other);
        Open()->WriteValues(kSave);
        const std::string saved = ReadBytes(Store());
        ASSERT_TRUE(saved.starts_with(other)) << saved;
        const std::string added = saved.substr(other.size());
        EXPECT_EQ(added.substr(added.find('[')).rfind(kSection, 0), 0u) << added;
        ExpectSaved(*Open());

        Open()->WriteValues(kSave);
        EXPECT_EQ(ReadBytes(Store()), saved) << "a second save changes nothing";
    }
}

TEST_F(SettingsFile, SaveReplacesTheLinesOfItsValuesWhereverTheyAre) {
    const std::string before = "[Other]\nk=v\n\n" + kSection + kPrefix + "fileSpec=old\n" +
                               kPrefix + "kept=1\n" + kPrefix + "convertTo=dword:00000000\n" +
                               "\n[Z]\nz=1\n";
    PutStore(before);
    Open()->WriteValues(kSave);
    const std::string saved = ReadBytes(Store());
    EXPECT_TRUE(saved.starts_with("[Other]\nk=v\n\n" + kSection + kPrefix + "kept=1\n\n[Z]\nz=1\n"))
        << saved;
    EXPECT_EQ(Count(saved, "fileSpec="), 1u) << saved;
    EXPECT_EQ(Count(saved, "convertTo="), 1u) << saved;
    const auto registry = Open();
    ExpectSaved(*registry);
    EXPECT_EQ(registry->ReadString("kept"), "1");

    // A section that held only the saved values goes with them, and does not pile up.
    PutStore("[Other]\nk=v\n\n" + kSection + kPrefix + "fileSpec=old\n\n[Z]\nz=1\n");
    for (int i = 0; i < 3; ++i) Open()->WriteValues(kSave);
    EXPECT_EQ(Count(ReadBytes(Store()), kSection), 1u) << ReadBytes(Store());
    ExpectSaved(*Open());
}

// Qt takes a key from the section that sorts last: an old spelling of a saved value there would
// win over the new one, so the file is left as it is and the save fails.
TEST_F(SettingsFile, SpellingThatWouldHideTheSavedValueStopsTheSave) {
    const std::string before =
        "[HKEY_LOCAL_MACHINE/SOFTWARE]\nBrantwick\\Tarvelin\\fileSpec=x\n"
        "[HKEY_LOCAL_MACHINE/SOFTWARE/Brantwick]\nTarvelin\\fileSpec=z\n";
    PutStore(before);
    const auto registry = Open();
    EXPECT_EQ(registry->ReadString("fileSpec"), "z");
    EXPECT_EQ(ErrorOf([&] { registry->WriteString("fileSpec", "new"); }),
              "Failed to set data for 'fileSpec'");
    EXPECT_EQ(ReadBytes(Store()), before);

    // An earlier line of the same section is outdone by the new one, which comes after it.
    PutStore(kSection + kPrefix + "fileSpec=a\n" + kPrefix + "fileSpec=b\n");
    Open()->WriteString("fileSpec", "new");
    EXPECT_EQ(Open()->ReadString("fileSpec"), "new");
}

// Qt reads bytes that are not UTF-8 as U+FFFD, or drops them. A pattern typed in by hand as plain
// text keeps them, and so does the next save; one that only Qt can read is read as Qt reads it.
TEST_F(SettingsFile, PatternTypedInByHandKeepsBytesThatAreNotUtf8) {
    const std::pair<std::string, std::string> typed[] = {
        {"/srv/caf\xe9/*.txt", "/srv/caf\xe9/*.txt"},
        {"\"/srv/a, caf\xe9/*.txt\"", "/srv/a, caf\xe9/*.txt"},
        {"/srv/caf\xe9/*.txt  ; a note", "/srv/caf\xe9/*.txt"},
        {"/srv/caf\xe9", "/srv/caf\xe9"},  // which Qt drops at the end of a value
        {"/srv/caf\xe9\\x41", "/srv/cafA"},
    };
    for (const auto& [value, read] : typed) {
        SCOPED_TRACE(value);
        PutStore(kSection + kPrefix + "fileSpec=" + value + "\n");
        const auto registry = Open();
        ASSERT_EQ(registry->ReadString("fileSpec"), read);
        registry->WriteString("fileSpec", registry->ReadString("fileSpec"));
        EXPECT_EQ(Open()->ReadString("fileSpec"), read);
    }
}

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

// The names that were renamed into the folder while `action` ran.
std::vector<std::string> RenamedInto(const std::string& folder,
                                     const std::function<void()>& action) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO);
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
    const auto renamed = RenamedInto(Folder(), [&] { registry->WriteValues(kSave); });
    EXPECT_EQ(std::count(renamed.begin(), renamed.end(), "Tarvelin.conf"), 1);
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
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> copies;
    for (const char* copy : {"a", "b"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            TRegistry registry;
            registry.SetRootKey(HKEY_LOCAL_MACHINE);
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
    EXPECT_TRUE(ReadBytes(Store()).starts_with(LargeFile()));
}

// A copy that starts while another one saves waits for the save and reads what it saved, where
// it used to give up after a second and show the defaults.
TEST_F(SettingsFile, StartDuringAnotherCopysLongSaveReadsWhatItSaved) {
    PutStore(kSection + kPrefix + "fileSpec=old\n");
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        const int lock = ::open((Store() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const bool locked = lock >= 0 && ::flock(lock, LOCK_EX) == 0;
        ::close(held[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        test::WriteBytes(Store() + ".new", kSection + kPrefix + "fileSpec=saved\n");
        ::rename((Store() + ".new").c_str(), Store().c_str());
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
