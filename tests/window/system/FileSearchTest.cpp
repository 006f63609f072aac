/*
 * Tests the folder search against real entries in a temporary folder, and the wildcard matcher
 * against plain strings. The search tests share a fixture that fills the folder, run a pattern to
 * its end into a map from name to attributes, and check either that map or the file names left
 * after filtering. The matcher tests are tables of names and masks: one fixes which names match,
 * the other bounds how much work a match may take on a long name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "support/TempFolder.h"
#include "window/system/FileSearch.h"
#include "window/system/Paths.h"
#include "window/system/WildcardMask.h"

namespace tarvelin {
namespace {

using test::TempFolder;

// name -> attributes of every entry a search returns.
std::map<std::string, std::int32_t> Search(const std::string& pattern,
                                           std::int32_t attr = faAnyFile) {
    std::map<std::string, std::int32_t> found;
    TSearchRec rec;
    // Zero means an entry was found; any other result ends the loop, so a missing folder and a
    // pattern without matches both give an empty map here. Tests that need the error code call
    // FindFirst themselves.
    for (int result = FindFirst(pattern, attr, rec); result == 0; result = FindNext(rec))
        found[rec.Name] = rec.Attr;
    // Runs even when FindFirst found nothing.
    FindClose(rec);
    return found;
}

// The names the Add command keeps: everything but folders and volume labels.
std::set<std::string> FilesOnly(const std::map<std::string, std::int32_t>& found) {
    std::set<std::string> files;
    for (const auto& [name, attr] : found)
        if ((attr & (faDirectory | faVolumeID)) == 0) files.insert(name);
    return files;
}

// Seven entries: five files and two folders. "folder.txt" is a folder whose name matches "*.txt",
// so a test can tell filtering by attribute from filtering by name. "ro.txt" loses its write
// permission only after it has been written.
class FileSearchTest : public ::testing::Test {
  protected:
    FileSearchTest() {
        for (const char* name : {"a.txt", ".hidden.txt", "noext", "ro.txt", "\xff\xfe.txt"})
            dir_.Write(name, "x");
        ::chmod((dir_ / "ro.txt").c_str(), 0444);
        ::mkdir((dir_ / "sub").c_str(), 0755);
        ::mkdir((dir_ / "folder.txt").c_str(), 0755);
    }
    TempFolder dir_;
};

TEST_F(FileSearchTest, StarDotStarListsEveryEntryWithItsAttributes) {
    const auto found = Search(dir_ / "*.*");
    EXPECT_EQ(found.size(), 7u) << "the folder's own . and .. are not listed";
    EXPECT_EQ(found.at("sub"), faDirectory);
    EXPECT_EQ(found.at("a.txt"), faArchive);
    EXPECT_EQ(found.at("noext"), faArchive);
    EXPECT_EQ(found.at(".hidden.txt"), faArchive | faHidden);
    EXPECT_EQ(found.at("ro.txt"), faArchive | faReadOnly);
}

TEST_F(FileSearchTest, LinksCountAsWhatTheyNameAndDanglingOnesAsThemselves) {
    // A relative link target is resolved from the folder that holds the link, so these names need
    // no path and do not depend on the current directory.
    ASSERT_EQ(::symlink("a.txt", (dir_ / "to-file").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (dir_ / "to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (dir_ / "dangling").c_str()), 0);
    const auto found = Search(dir_ / "*");
    EXPECT_EQ(found.at("to-file"), faArchive);
    EXPECT_EQ(found.at("to-folder"), faDirectory);
    // Tests only these two bits; other attributes of a dangling link are left open.
    EXPECT_EQ(found.at("dangling") & (faArchive | faDirectory), 0);
}

TEST_F(FileSearchTest, FilterKeepsHiddenFilesAndNeverFolders) {
    EXPECT_EQ(FilesOnly(Search(dir_ / "*.txt")),
              (std::set<std::string>{".hidden.txt", "a.txt", "ro.txt", "\xff\xfe.txt"}));
    EXPECT_EQ(FilesOnly(Search(dir_ / "*.*")),
              (std::set<std::string>{".hidden.txt", "a.txt", "noext", "ro.txt", "\xff\xfe.txt"}));
}

TEST_F(FileSearchTest, AttributeMaskLeavesOutHiddenEntriesAndFolders) {
    const auto plain = Search(dir_ / "*", faReadOnly);
    EXPECT_EQ(FilesOnly(plain),
              (std::set<std::string>{"a.txt", "noext", "ro.txt", "\xff\xfe.txt"}));
    // Counts the unfiltered result, because FilesOnly would hide a folder that slipped through. Of
    // the seven entries, ".hidden.txt", "sub" and "folder.txt" must be missing, while "ro.txt"
    // stays because faReadOnly is in the mask.
    EXPECT_EQ(plain.size(), 4u);
}

TEST_F(FileSearchTest, RelativePatternSearchesTheCurrentDirectory) {
    const std::string saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(dir_.Path()));
    const auto found = FilesOnly(Search("no*"));
    // The current directory belongs to the whole process, so it is put back before later tests
    // run.
    SetCurrentDir(saved);
    EXPECT_EQ(found, std::set<std::string>{"noext"});
}

TEST_F(FileSearchTest, ErrorsTellAMissingFolderFromNoMatch) {
    TSearchRec rec;
    EXPECT_EQ(FindFirst(dir_ / "missing/*.*", faAnyFile, rec), kErrorPathNotFound);
    // A file in the place of a folder counts as a missing path, not as a search without matches.
    EXPECT_EQ(FindFirst(dir_ / "a.txt/*.*", faAnyFile, rec), kErrorPathNotFound);
    EXPECT_EQ(FindFirst(dir_ / "*.none", faAnyFile, rec), kErrorFileNotFound);
    EXPECT_EQ(FindFirst("", faAnyFile, rec), kErrorFileNotFound);
    // An assertion, since the lines below need a search that has started. A pattern without
    // wildcards finds its one entry, and the next step reports the end.
    ASSERT_EQ(FindFirst(dir_ / "noext", faAnyFile, rec), 0);
    EXPECT_EQ(rec.Name, "noext");
    EXPECT_EQ(FindNext(rec), kErrorNoMoreFiles);
    FindClose(rec);
}

struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
    // Names the test case; GoogleTest does not accept characters such as "*" or "." there, so the
    // mask itself cannot serve.
    const char* label;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.label; }

class MatchesMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MatchesMaskTest, WindowsWildcards) {
    EXPECT_EQ(MatchesMask(GetParam().name, GetParam().mask), GetParam().matches)
        << GetParam().name << " against " << GetParam().mask;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchesMaskTest,
    ::testing::Values(MaskCase{"noext", "*.*", true, "NoDotUnderStarDotStar"},
                      MaskCase{".profile", "*.*", true, "DotFirstUnderStarDotStar"},
                      MaskCase{"a.txt", "*.txt", true, "Extension"},
                      MaskCase{"a.TXT", "*.txt", false, "ExtensionInOtherCase"},
                      MaskCase{"a.txt.bak", "*.txt", false, "ExtensionNotLast"},
                      MaskCase{"xtxt", "*.txt", false, "ExtensionWithoutItsDot"},
                      MaskCase{"ab", "a?", true, "QuestionMarkTakesOne"},
                      MaskCase{"a", "a?", false, "QuestionMarkNeedsOne"},
                      MaskCase{"abc", "a?", false, "QuestionMarkTakesNoMore"},
                      MaskCase{"notes", "notes.*", true, "FinalDotStarWhereTheNameEnds"},
                      MaskCase{"notes.md", "notes.*", true, "FinalDotStarWithAnExtension"},
                      MaskCase{"a.b.c", "*.c", true, "LastOfSeveralDots"},
                      MaskCase{"a.b", "a*b*", true, "FinalStarTakesNothing"},
                      MaskCase{"exact", "exact", true, "Literal"},
                      MaskCase{"exact", "", false, "EmptyMask"},
                      MaskCase{"\xff.txt", "?.txt", true, "QuestionMarkTakesAByteThatIsNotUtf8"}),
    [](const auto& info) { return std::string(info.param.label); });

// A name that counts how often the matcher reads it, and stops it past a limit: a matcher that
// backtracks at every "*" reads a long name more often than there are atoms in the world.
struct CountedName {
    std::string bytes;
    std::size_t limit;
    // Mutable because the matcher reads through a const operator.
    mutable std::size_t reads = 0;

    std::size_t size() const { return bytes.size(); }
    char operator[](std::size_t at) const {
        // The read numbered exactly limit still passes; the next one throws, which fails the test
        // instead of letting it run on.
        if (++reads > limit) throw std::length_error("read " + std::to_string(reads) + " times");
        return bytes[at];
    }
};

struct SlowCase {
    const char* label;
    std::string name;
    std::string mask;
    bool matches;
};

void PrintTo(const SlowCase& slow, std::ostream* out) { *out << slow.label; }

class WildcardsOnLongNames : public ::testing::TestWithParam<SlowCase> {};

// Each byte of the name is compared with each byte of the mask at most once per pass, and a mask
// ending in ".*" takes two passes.
TEST_P(WildcardsOnLongNames, ReadTheNameAtMostOncePerMaskByte) {
    const SlowCase& slow = GetParam();
    // For 245 bytes and the 14-byte mask "*a*a*a*a*a*a*b" the limit is 2 * 246 * 15 = 7380 reads.
    // Adding one to both sizes keeps it above zero for an empty name or mask.
    const CountedName name{slow.name, 2 * (slow.name.size() + 1) * (slow.mask.size() + 1)};
    EXPECT_EQ(MatchWildcards(name, slow.mask), slow.matches);
    // The same pair through the function that takes ordinary strings; its reads are not counted.
    EXPECT_EQ(MatchesMask(slow.name, slow.mask), slow.matches);
}

// The failing cases can only be refused after the stars have been tried along the name, as the "b"
// or "." they need never occurs. "FinalDotStarAfterStars" matches a name without a dot, because a
// final ".*" also accepts the end of the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardsOnLongNames,
    ::testing::Values(
        SlowCase{"SixStarsAgainstAMissingLetter", std::string(245, 'a'), "*a*a*a*a*a*a*b", false},
        SlowCase{"SixStarsThatMatch", std::string(244, 'a') + "b", "*a*a*a*a*a*a*b", true},
        SlowCase{"StarsAndQuestionMarks", std::string(245, 'a'), "*?*?*?*?*?*?.", false},
        SlowCase{"FinalDotStarAfterStars", std::string(245, 'a'), "*a*a*a*a*a*a.*", true},
        SlowCase{"LongLiteralAfterAStar", std::string(245, 'a'), "*" + std::string(40, 'a') + "b",
                 false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tarvelin
