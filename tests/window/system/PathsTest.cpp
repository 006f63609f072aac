/*
 * Checks the path functions on a Unix system, where "/" is the delimiter even for
 * EnsureTrailingBackslash. Cases that depend on the current directory run in a fixture that moves
 * the process into a folder of its own and back. Their expected paths are built at run time from
 * the directory the system reports, while the plain string functions are tested on fixed text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/TempFolder.h"
#include "window/system/Paths.h"

namespace tarvelin {
namespace {

using test::TempFolder;

// Runs each case inside a fresh folder as the current directory, restored afterwards.
class CurrentDirTest : public ::testing::Test {
  protected:
    // The members are built in the order of their declaration, so the folder exists and the old
    // directory is noted before the body moves.
    CurrentDirTest() : saved_(GetCurrentDir()) {
        EXPECT_TRUE(SetCurrentDir(dir_.Path()));
        current_ = GetCurrentDir();
    }
    // Runs before dir_ is destroyed, so the process has left the folder by then.
    ~CurrentDirTest() override { SetCurrentDir(saved_); }

    TempFolder dir_;
    std::string saved_;
    std::string current_;  // as the system spells it, links resolved
};

struct ExpandCase {
    const char* input;
    const char* expected;  // a leading "~" is the current directory, "^" its parent
    const char* label;
};

// Without this, GoogleTest would print the struct as raw bytes, pointers included, in the names
// and messages of the cases.
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.label; }

class ExpandFileNameTest : public CurrentDirTest,
                           public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(ExpandFileNameTest, MakesAbsoluteAndCleans) {
    std::string expected = GetParam().expected;
    if (expected.starts_with('~')) expected = current_ + expected.substr(1);
    // Cuts the last part off: with "/tmp/abc" as the current directory, "^/x" becomes "/tmp/x". A
    // string already expanded from "~" starts with "/" and is not touched again.
    if (expected.starts_with("^"))
        expected = current_.substr(0, current_.rfind('/')) + expected.substr(1);
    EXPECT_EQ(ExpandFileName(GetParam().input), expected) << GetParam().input;
}

// No folder "sub" is created, so these results come from the text alone. A final slash survives,
// but a final "." or ".." leaves none behind, and ".." at the root stays at the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandFileNameTest,
    ::testing::Values(ExpandCase{"a.txt", "~/a.txt", "PlainName"},
                      ExpandCase{"./a.txt", "~/a.txt", "LeadingDot"},
                      ExpandCase{"sub/../a.txt", "~/a.txt", "StepUp"},
                      ExpandCase{"../x", "^/x", "AboveTheCurrentFolder"},
                      ExpandCase{"sub//./b", "~/sub/b", "DoubleSlashAndDot"},
                      ExpandCase{"sub/", "~/sub/", "FinalSlashKept"},
                      ExpandCase{"*.t?t", "~/*.t?t", "WildcardsKept"},
                      ExpandCase{"/usr//lib/./x", "/usr/lib/x", "AbsoluteCleaned"},
                      ExpandCase{"/..", "/", "AboveTheRoot"}, ExpandCase{"/", "/", "Root"},
                      ExpandCase{"", "", "Empty"}, ExpandCase{"sub/..", "~", "FinalStepUp"},
                      ExpandCase{"sub/.", "~/sub", "FinalDot"},
                      ExpandCase{".", "~", "CurrentFolder"},
                      ExpandCase{"//srv///x/", "/srv/x/", "LeadingSlashes"},
                      ExpandCase{"\xff\xfe name.txt", "~/\xff\xfe name.txt", "NotUtf8"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CurrentDirTest, ExpandDoesNotResolveSymbolicLinks) {
    TempFolder elsewhere;
    ASSERT_EQ(::symlink(elsewhere.Path().c_str(), (dir_ / "link").c_str()), 0);
    EXPECT_EQ(ExpandFileName("link/x"), current_ + "/link/x");
    // The system itself would follow the link and step up from its target; the expansion just
    // strikes out "link/..", so the result stays in the current folder.
    EXPECT_EQ(ExpandFileName("link/../x"), current_ + "/x");
}

TEST_F(CurrentDirTest, SetCurrentDirMovesOrReportsFailure) {
    ASSERT_EQ(::mkdir((dir_ / "sub").c_str(), 0755), 0);
    EXPECT_TRUE(SetCurrentDir("sub"));
    EXPECT_EQ(GetCurrentDir(), current_ + "/sub");
    EXPECT_FALSE(SetCurrentDir("missing"));
    // A failed change must leave the process where it was, in "sub".
    EXPECT_EQ(GetCurrentDir(), current_ + "/sub");
}

TEST(Paths, TrailingDelimiterAndParts) {
    // An empty path stays empty, as a lone "/" would turn "no folder" into the root.
    EXPECT_EQ(EnsureTrailingBackslash(""), "");
    EXPECT_EQ(EnsureTrailingBackslash("/a"), "/a/");
    EXPECT_EQ(EnsureTrailingBackslash("/a/"), "/a/");
    EXPECT_EQ(ExtractFilePath("/a/b.txt"), "/a/");
    EXPECT_EQ(ExtractFilePath("b.txt"), "");
    EXPECT_EQ(ExtractFilePath("/"), "/");
}

TEST(Paths, ExecutableFileNameIsThisTestProgram) {
    const std::string exe = ExecutableFileName();
    EXPECT_TRUE(exe.starts_with('/'));
    // Tied to the name of the test binary; renaming that target means changing this line too.
    EXPECT_TRUE(exe.ends_with("/system_tests")) << exe;
}

}  // namespace
}  // namespace tarvelin
