/*
 * Checks the path functions under Windows rules: both kinds of slash, drive letters and network
 * shares. Splitting and delimiters are tested on plain text, so those paths need not exist.
 * Expansion is tested with the process moved into a real folder, and the last test looks at the
 * path of the running program.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "WinTestFolder.h"
#include "engine/io/WinStrings.h"
#include "window/system/Paths.h"

namespace tarvelin {
namespace {

using wintest::TestFolder;

struct PathCase {
    const char* path;
    const char* folderPart;  // ExtractFilePath
    const char* label;
};

// Gives failing cases a readable label where GoogleTest would print the bytes of the pointers.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

class PathPartsTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathPartsTest, BothDelimitersAndTheDriveColonEndTheFolder) {
    EXPECT_EQ(ExtractFilePath(GetParam().path), GetParam().folderPart);
}

// "C:b.txt" means b.txt in the current folder of drive C, so its folder part is "C:" without a
// backslash; "C:\" would name the root instead. Delimiters are returned as they were written, not
// made uniform.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathPartsTest,
    testing::Values(PathCase{"C:\\a\\b.txt", "C:\\a\\", "Backslashes"},
                    PathCase{"C:/a/b.txt", "C:/a/", "Slashes"},
                    PathCase{"C:\\a/b\\c.txt", "C:\\a/b\\", "BothDelimiters"},
                    PathCase{"C:b.txt", "C:", "DriveWithoutFolder"},
                    PathCase{"C:\\", "C:\\", "DriveRoot"}, PathCase{"b.txt", "", "NameAlone"},
                    PathCase{"\\\\server\\share\\x", "\\\\server\\share\\", "NetworkShare"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PathsWin, TrailingBackslash) {
    EXPECT_EQ(EnsureTrailingBackslash("C:\\a"), "C:\\a\\");
    EXPECT_EQ(EnsureTrailingBackslash("C:\\a\\"), "C:\\a\\");
    // A drive colon gets a backslash like any other ending, which turns the drive's current folder
    // into its root.
    EXPECT_EQ(EnsureTrailingBackslash("C:"), "C:\\");
    EXPECT_EQ(EnsureTrailingBackslash(""), "");
}

// Relative names resolve against the current directory, which is a folder with a name outside
// the ANSI code page; "." and ".." go and "/" becomes "\".
TEST(PathsWin, ExpandFileNameUsesTheCurrentDirectory) {
    TestFolder folder;
    // Compared as UTF-8 below, so the name must survive the way to the system's wide strings and
    // back.
    const std::string current = folder.Path("\xE6\x97\xA5\xE6\x9C\xAC");
    ASSERT_TRUE(::CreateDirectoryW(Utf8ToWide(current).c_str(), nullptr));
    const std::string saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(current));
    EXPECT_EQ(GetCurrentDir(), current);
    // The drive letter and its colon, such as "C:", which a path with a leading backslash takes
    // from the current directory.
    const std::string drive = current.substr(0, 2);
    EXPECT_EQ(ExpandFileName("a.txt"), current + "\\a.txt");
    EXPECT_EQ(ExpandFileName("sub/../b.txt"), current + "\\b.txt");
    EXPECT_EQ(ExpandFileName(".\\*.t?t"), current + "\\*.t?t");
    EXPECT_EQ(ExpandFileName("\\top.txt"), drive + "\\top.txt");
    // Already has a drive and a root, so the current directory plays no part; only "." and the
    // doubled slash go.
    EXPECT_EQ(ExpandFileName("C:/x/./y//z.txt"), "C:\\x\\y\\z.txt");
    EXPECT_EQ(ExpandFileName(""), "");
    EXPECT_FALSE(SetCurrentDir(current + "\\missing"));
    EXPECT_EQ(GetCurrentDir(), current);
    // Must come before folder is destroyed, because Windows keeps a directory that a process is
    // in.
    ASSERT_TRUE(SetCurrentDir(saved));
}

TEST(PathsWin, ExecutableFileNameIsThisTestProgram) {
    const std::string exe = ExecutableFileName();
    // Skips the drive letter, so the test can run from any drive, but not from a network path.
    EXPECT_EQ(exe.substr(1, 2), ":\\") << exe;
    EXPECT_TRUE(exe.ends_with("\\system_tests.exe")) << exe;
}

}  // namespace
}  // namespace tarvelin
