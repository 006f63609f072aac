#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "WinProcess.h"
#include "WinTestFolder.h"
#include "engine/convert/ConvertFile.h"
#include "engine/io/Exceptions.h"
#include "engine/io/FileOps.h"
#include "engine/io/SafeFile.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {
namespace {

using wintest::Exists;
using wintest::HeldOpen;
using wintest::ListFolder;
using wintest::ReadBytes;
using wintest::TestFolder;
using wintest::WriteBytes;

const std::string kDosText = "one\r\ntwo\r\n";
const std::string kUnixText = "one\ntwo\n";

bool InPlace() { return false; }
bool TestMode() { return true; }

std::string ErrorOf(const std::string& path, const TestModeQuery& testMode) {
    try {
        ConvertFile(path, kDos, kUnix, testMode);
    } catch (const Exception& error) {
        return error.what();
    }
    return "no error";
}

struct NameCase {
    const char* label;
    std::string name;  // "" for a path longer than the classic 260-character limit
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// Names outside any ANSI code page, and a path too long for the classic API.
class ConvertFileNames : public testing::TestWithParam<NameCase> {};

TEST_P(ConvertFileNames, ConvertInPlaceAndInTestMode) {
    TestFolder folder;
    std::string path = folder.Path();
    std::string name = GetParam().name;
    if (name.empty()) {
        // Folders of 100 characters each until the file's path is well past 260.
        while (path.size() < 300) {
            path += "\\" + std::string(100, 'd');
            ASSERT_TRUE(::CreateDirectoryW(SystemPath(path).c_str(), nullptr)) << path;
        }
        name = "file.txt";
    }
    path += "\\" + name;
    WriteBytes(path, kDosText);

    ConvertFile(path, kDos, kUnix, TestMode);
    EXPECT_EQ(ReadBytes(path + ".tLv"), kUnixText);
    EXPECT_EQ(ReadBytes(path), kDosText);

    ConvertFile(path, kDos, kUnix, InPlace);
    EXPECT_EQ(ReadBytes(path), kUnixText);
    EXPECT_EQ(ListFolder(path.substr(0, path.rfind('\\'))), name + " " + name + ".tLv");
}

INSTANTIATE_TEST_SUITE_P(
    Names, ConvertFileNames,
    testing::Values(NameCase{"Plain", "plain.txt"},
                    NameCase{"LatinAndCjk", "na\xC3\xAFve \xE6\x97\xA5\xE6\x9C\xAC.txt"},
                    NameCase{"BeyondBmp", "\xF0\x9F\x98\x80 \xD0\xB6.txt"},
                    NameCase{"NearTheNameLimit", std::string(240, 'n') + ".txt"},
                    NameCase{"LongerThan260", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SafeFileWin, SourceHeldOpenByAnotherProcessCannotBeOpened) {
    TestFolder folder;
    const std::string path = folder.Path("held.txt");
    WriteBytes(path, kDosText);
    {
        wintest::HeldOpenByOtherProcess other(path);
        const std::string expected =
            "Cannot open file " + path + " (" + SystemErrorText(ERROR_SHARING_VIOLATION) + ")";
        EXPECT_EQ(ErrorOf(path, TestMode), expected);
        EXPECT_EQ(ErrorOf(path, InPlace), expected);
    }
    EXPECT_EQ(ListFolder(folder.Path()), "held.txt");
}

// What a list may hold that is no file to read gets the reason a user knows from the other
// system: a folder is not a regular file (not "Access denied"), and a name with a wildcard, a
// pattern that matched nothing, names a missing file (not "Invalid name").
struct NoFileCase {
    const char* label;
    const char* name;
    DWORD reason;  // 0: "not a regular file"
};
void PrintTo(const NoFileCase& c, std::ostream* os) { *os << c.label; }

class SourcesThatAreNoFile : public testing::TestWithParam<NoFileCase> {};

TEST_P(SourcesThatAreNoFile, FailWithTheReasonTheOtherSystemGives) {
    TestFolder folder;
    ASSERT_TRUE(::CreateDirectoryW(SystemPath(folder.Path("folder.txt")).c_str(), nullptr));
    const NoFileCase& c = GetParam();
    const std::string path = folder.Path(c.name);
    const std::string reason = c.reason == 0 ? "not a regular file" : SystemErrorText(c.reason);
    for (const auto mode : {TestMode, InPlace})
        EXPECT_EQ(ErrorOf(path, mode), "Cannot open file " + path + " (" + reason + ")");
    EXPECT_EQ(ListFolder(folder.Path()), "folder.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourcesThatAreNoFile,
    testing::Values(NoFileCase{"Folder", "folder.txt", 0},
                    NoFileCase{"PatternThatMatchedNothing", "nothing*.txt", ERROR_FILE_NOT_FOUND},
                    NoFileCase{"QuestionMark", "nothin?.txt", ERROR_FILE_NOT_FOUND},
                    NoFileCase{"MissingFile", "missing.txt", ERROR_FILE_NOT_FOUND}),
    [](const auto& info) { return std::string(info.param.label); });

// Reading a device would wait for input or never end.
TEST(SafeFileWin, DevicesAreNotOpenedAsSources) {
    for (const char* device : {"NUL", "CON", "\\\\.\\CONIN$"})
        EXPECT_TRUE(ErrorOf(device, TestMode)
                        .starts_with(std::string("Cannot open file ") + device + " ("));
}

// What Windows' own replacement kept of the file it replaced, the rename now in its place keeps
// too: its marks and its creation time (each looked at where the file system keeps it).
TEST(SafeFileWin, ReplacingKeepsTheTargetsAttributesAndCreationTime) {
    TestFolder folder;
    const std::string path = folder.Path("marked.txt");
    WriteBytes(path, kDosText);
    const std::wstring name = SystemPath(path);
    const DWORD marks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(::SetFileAttributesW(name.c_str(), marks));
    const bool keepsMarks = (::GetFileAttributesW(name.c_str()) & marks) == marks;
    // 2001-02-03, long before the test.
    const FILETIME born{0xD2B8C000u, 0x01C08D9Du};
    const auto creationTime = [&name] {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data);
        return (std::uint64_t{data.ftCreationTime.dwHighDateTime} << 32) |
               data.ftCreationTime.dwLowDateTime;
    };
    {
        const HANDLE handle = ::CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        ::SetFileTime(handle, &born, nullptr, nullptr);
        ::CloseHandle(handle);
    }
    const std::uint64_t bornTicks = (std::uint64_t{born.dwHighDateTime} << 32) | born.dwLowDateTime;
    const bool keepsCreation = creationTime() == bornTicks;
    if (!keepsMarks && !keepsCreation)
        GTEST_SKIP() << "this file system keeps neither DOS attributes nor creation times";

    ConvertFile(path, kDos, kUnix, InPlace);
    EXPECT_EQ(ReadBytes(path), kUnixText);
    if (keepsMarks) {
        EXPECT_EQ(::GetFileAttributesW(name.c_str()) & marks, marks);
    }
    if (keepsCreation) {
        EXPECT_EQ(creationTime(), bornTicks);
    }
}

// Targets that must not be replaced: each refusal names the output and leaves every file of the
// folder as it was, with no temporary file behind.
struct RefusedTarget {
    const char* name;
    bool testMode;  // the refused output is then the .tLv file
    void (*prepare)(const std::string& output);
};

void MakeReadOnly(const std::string& output) {
    ::SetFileAttributesW(SystemPath(output).c_str(), FILE_ATTRIBUTE_READONLY);
}
void MakeHardLink(const std::string& output) {
    ::CreateHardLinkW(SystemPath(output + ".link").c_str(), SystemPath(output).c_str(), nullptr);
}
void MakeFolder(const std::string& output) {
    ::DeleteFileW(SystemPath(output).c_str());
    ::CreateDirectoryW(SystemPath(output).c_str(), nullptr);
}

void PrintTo(const RefusedTarget& c, std::ostream* os) { *os << c.name; }

class RefusedTargets : public testing::TestWithParam<RefusedTarget> {};

TEST_P(RefusedTargets, LeaveEverythingAsItWas) {
    const RefusedTarget& c = GetParam();
    TestFolder folder;
    const std::string path = folder.Path("a.txt");
    const std::string output = c.testMode ? path + ".tLv" : path;
    WriteBytes(path, kDosText);
    if (c.testMode) WriteBytes(output, "old");
    c.prepare(output);
    const std::string before = ListFolder(folder.Path());

    const std::string error = ErrorOf(path, [&] { return c.testMode; });
    EXPECT_TRUE(error.starts_with("Cannot create file " + output)) << error;
    EXPECT_EQ(ListFolder(folder.Path()), before);
    EXPECT_EQ(ReadBytes(path), kDosText);
}

TEST(SafeFileWin, OutputHeldOpenIsRefused) {
    TestFolder folder;
    const std::string path = folder.Path("a.txt");
    WriteBytes(path, kDosText);
    WriteBytes(path + ".tLv", "old");
    HeldOpen other(path + ".tLv");
    EXPECT_TRUE(ErrorOf(path, TestMode).starts_with("Cannot create file " + path + ".tLv"));
    EXPECT_EQ(ListFolder(folder.Path()), "a.txt a.txt.tLv");
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTargets,
                         testing::Values(RefusedTarget{"ReadOnlyInPlace", false, MakeReadOnly},
                                         RefusedTarget{"ReadOnlyTestOutput", true, MakeReadOnly},
                                         RefusedTarget{"HardLinked", false, MakeHardLink},
                                         RefusedTarget{"TestOutputIsAFolder", true, MakeFolder}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFileWin, ReadOnlySourceConvertsInTestMode) {
    TestFolder folder;
    const std::string path = folder.Path("a.txt");
    WriteBytes(path, kDosText);
    MakeReadOnly(path);
    ConvertFile(path, kDos, kUnix, TestMode);
    EXPECT_EQ(ReadBytes(path + ".tLv"), kUnixText);
}

// The last step, putting the finished file in the target's place, fails as when another
// program opens the target in between: the target and the folder stay as they were.
TEST(SafeFileWin, FailedReplaceLeavesNoTemporaryFile) {
    TestFolder folder;
    const std::string path = folder.Path("a.txt");
    WriteBytes(path, kDosText);
    FileOps refusing = ActiveFileOps();
    refusing.rename = [](int, const char*, const char*, bool) {
        ::SetLastError(ERROR_SHARING_VIOLATION);
        return -1;
    };
    {
        ScopedFileOps scoped(refusing);
        EXPECT_TRUE(ErrorOf(path, InPlace).starts_with("Cannot create file " + path + " ("));
        EXPECT_TRUE(ErrorOf(path, TestMode).starts_with("Cannot create file " + path + ".tLv ("));
    }
    EXPECT_EQ(ListFolder(folder.Path()), "a.txt");
    EXPECT_EQ(ReadBytes(path), kDosText);
}

// While it fills, the output is a hidden file that nobody else can open; complete, it shows.
TEST(SafeFileWin, TemporaryFileIsHiddenWhileItFills) {
    TestFolder folder;
    const std::string path = folder.Path("a.txt");
    WriteBytes(path, kDosText);
    DWORD seen = 0;
    std::string names;
    FileOps watching = ActiveFileOps();
    watching.write = [&, write = watching.write](int fd, const void* buffer, std::size_t count) {
        names = ListFolder(folder.Path());
        WIN32_FIND_DATAW found;
        const HANDLE search =
            ::FindFirstFileW((SystemPath(folder.Path()) + L"\\*.tmp").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            seen = found.dwFileAttributes;
            ::FindClose(search);
        }
        return write(fd, buffer, count);
    };
    {
        ScopedFileOps scoped(watching);
        ConvertFile(path, kDos, kUnix, InPlace);
    }
    EXPECT_NE(seen & FILE_ATTRIBUTE_HIDDEN, 0u) << names;
    EXPECT_EQ(::GetFileAttributesW(SystemPath(path).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(ReadBytes(path), kUnixText);
}

// Under Wine a Unix link shows as a plain file; replacing what has its name used to replace the
// link with the result and delete the file it pointed to.
TEST(SafeFileWin, InPlaceThroughALinkConvertsTheFileItLeadsToAndKeepsTheLink) {
    TestFolder folder;
    const std::string real = folder.Path("real.txt");
    const std::string link = folder.Path("link.txt");
    WriteBytes(real, kDosText);
    if (!wintest::MakeLink(link, real)) GTEST_SKIP() << "cannot make a symbolic link here";
    ConvertFile(link, kDos, kUnix, InPlace);
    EXPECT_EQ(ReadBytes(real), kUnixText);
    EXPECT_TRUE(wintest::IsFileLink(link));
    EXPECT_EQ(ListFolder(folder.Path()), "link.txt real.txt");
    // The folder's own clean-up does not finish on a Unix link under Wine.
    ::DeleteFileW(SystemPath(link).c_str());
}

// Whatever the file it leads to is, writable or read-only, a link at the test name is a name
// to replace, as on Linux.
TEST(SafeFileWin, LinkAtTheTestNameIsReplacedAsANameNotWrittenThrough) {
    for (const bool readOnlyVictim : {false, true}) {
        SCOPED_TRACE(readOnlyVictim ? "to a read-only file" : "to a writable file");
        TestFolder folder;
        const std::string path = folder.Path("a.txt");
        const std::string victim = folder.Path("victim");
        WriteBytes(path, kDosText);
        WriteBytes(victim, "the victim's own content");
        if (readOnlyVictim) {
            ASSERT_TRUE(::SetFileAttributesW(SystemPath(victim).c_str(), FILE_ATTRIBUTE_READONLY));
        }
        if (!wintest::MakeLink(path + ".tLv", victim))
            GTEST_SKIP() << "cannot make a symbolic link here";

        EXPECT_EQ(ErrorOf(path, TestMode), "no error");
        EXPECT_EQ(ReadBytes(victim), "the victim's own content");
        EXPECT_FALSE(wintest::IsFileLink(path + ".tLv"));
        EXPECT_EQ(ReadBytes(path + ".tLv"), kUnixText);
        EXPECT_EQ(ListFolder(folder.Path()), "a.txt a.txt.tLv victim");
        ::DeleteFileW(SystemPath(path + ".tLv").c_str());
        ::SetFileAttributesW(SystemPath(victim).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// While it fills, the system deletes the output when its handle closes, as it does for a
// process that dies; there is then nothing for anyone to clean up. Here the handle is closed
// under the conversion's feet at its first write.
TEST(SafeFileWin, TemporaryFileGoesWithItsHandleWhileItFills) {
    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "test mode" : "in place");
        TestFolder folder;
        const std::string path = folder.Path("a.txt");
        WriteBytes(path, kDosText);
        std::string whileOpen, afterClose;
        FileOps dying = ActiveFileOps();
        dying.write = [&](int fd, const void*, std::size_t) -> ssize_t {
            whileOpen = ListFolder(folder.Path());
            ::CloseHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
            afterClose = ListFolder(folder.Path());
            ::SetLastError(ERROR_INVALID_HANDLE);
            return -1;
        };
        {
            ScopedFileOps scoped(dying);
            EXPECT_NE(ErrorOf(path, testMode ? TestMode : InPlace), "no error");
        }
        EXPECT_NE(whileOpen, "a.txt") << "the temporary file was never seen";
        EXPECT_EQ(afterClose, "a.txt");
        EXPECT_EQ(ReadBytes(path), kDosText);
    }
}

// Another program that looks at the name while the file is replaced, again and again, always
// finds a file there: the old one or the new one, at no moment none.
TEST(SafeFileWin, NameHoldsAFileAtEveryMomentOfEachReplacement) {
    TestFolder folder;
    const std::string path = folder.Path("watched.txt");
    const std::wstring name = SystemPath(path);
    WriteBytes(path, kUnixText);
    std::atomic<bool> done{false};
    std::atomic<long> looks{0};
    std::atomic<long> missed{0};
    std::thread watcher([&] {
        while (!done) {
            if (::GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) ++missed;
            ++looks;
        }
    });
    for (int i = 0; i < 100; ++i) {
        ConvertFile(path, kUnix, kDos, InPlace);
        ConvertFile(path, kDos, kUnix, InPlace);
    }
    done = true;
    watcher.join();
    EXPECT_EQ(missed, 0) << "of " << looks << " looks";
    EXPECT_EQ(ReadBytes(path), kUnixText);
    EXPECT_EQ(ListFolder(folder.Path()), "watched.txt");
}

// Another program writes to the file between the read and the replacement: what it wrote stays.
TEST(SafeFileWin, FileChangedWhileItWasConvertedIsLeftAsItNowIs) {
    TestFolder folder;
    const std::string path = folder.Path("log.txt");
    WriteBytes(path, kDosText);
    FileOps hostile = ActiveFileOps();
    hostile.step = [&](FileStep step) {
        if (step == FileStep::OutputComplete) WriteBytes(path, kDosText + "three\r\n");
    };
    {
        ScopedFileOps scoped(hostile);
        EXPECT_EQ(ErrorOf(path, InPlace),
                  "Cannot create file " + path + " (" + kChangedWhileConverted + ")");
    }
    EXPECT_EQ(ReadBytes(path), kDosText + "three\r\n");
    EXPECT_EQ(ListFolder(folder.Path()), "log.txt");
}

// What a walk of the folder `root` names sees of it: its volume and file index, through links.
WalkedFolder WalkedAt(const std::string& root) {
    const HANDLE handle =
        ::CreateFileW(SystemPath(root).c_str(), FILE_READ_ATTRIBUTES, wintest::kShareAll, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_TRUE(::GetFileInformationByHandle(handle, &info));
    ::CloseHandle(handle);
    return {root.size() + 1, info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// A file found by a walk is converted only where the walk found it: a link planted below the
// folder walked, or that folder turned into another, refuses it and leaves the link's target as
// it was. The folder named may itself be a link.
TEST(SafeFileWin, WalkedFileIsConvertedOnlyWhereTheWalkFoundIt) {
    const std::string kCannotResolve = SystemErrorText(ERROR_CANT_RESOLVE_FILENAME);
    struct Case {
        const char* name;
        const char* root;
        const char* swapped;  // replaced by a link to the same name under "out", or nothing
        std::string reason;   // "" where the file converts
    };
    const Case cases[] = {
        {"unchanged", "t", "", ""},
        {"the folder named is a link", "link", "", ""},
        {"a folder below swapped for a link", "t", "t\\sub", kCannotResolve},
        {"the file swapped for a link", "t", "t\\sub\\f.txt", kCannotResolve},
        {"the folder named swapped for a link", "t", "t", kChangedWhileConverted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        for (const char* made : {"t", "t\\sub", "out", "out\\sub"})
            ASSERT_TRUE(::CreateDirectoryW(SystemPath(folder.Path(made)).c_str(), nullptr));
        WriteBytes(folder.Path("t\\sub\\f.txt"), kDosText);
        WriteBytes(folder.Path("out\\sub\\f.txt"), kDosText);
        if (!wintest::MakeLink(folder.Path("link"), folder.Path("t")))
            GTEST_SKIP() << "cannot make a symbolic link here";
        const std::string root = folder.Path(c.root);
        const SourcePath walked{root + "\\sub\\f.txt", WalkedAt(root)};
        const std::string swapped = c.swapped;
        if (!swapped.empty()) {
            ASSERT_TRUE(::MoveFileW(SystemPath(folder.Path(swapped)).c_str(),
                                    SystemPath(folder.Path(swapped + ".old")).c_str()));
            const std::string out = "out" + swapped.substr(1);
            ASSERT_TRUE(wintest::MakeLink(folder.Path(swapped), folder.Path(out)));
        }
        std::string error = "no error";
        try {
            ConvertFile(walked, kDos, kUnix, InPlace);
        } catch (const Exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.reason.empty()
                             ? "no error"
                             : "Cannot open file " + walked.path + " (" + c.reason + ")");
        EXPECT_EQ(ReadBytes(folder.Path("out\\sub\\f.txt")), kDosText);
        if (c.reason.empty()) {
            EXPECT_EQ(ReadBytes(folder.Path("t\\sub\\f.txt")), kUnixText);
        }
        wintest::RemoveLink(folder.Path("link"));
        if (!swapped.empty()) wintest::RemoveLink(folder.Path(swapped));
    }
}

}  // namespace
}  // namespace tarvelin
