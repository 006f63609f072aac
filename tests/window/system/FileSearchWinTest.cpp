/*
 * Runs the file search against a real folder and checks which entries it yields, with which
 * attributes and which error numbers. The fixture fills the folder with entries that differ in
 * attributes, and Search drives one whole search from FindFirst to FindClose and gathers it in a
 * map, so the cases look names up and don't depend on the order the system lists them in. That
 * order is the business of the last test, which gives SortAsListed a fixed list and needs no
 * folder.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "WinTestFolder.h"
#include "engine/io/WinStrings.h"
#include "window/system/FileSearch.h"
#include "window/system/Paths.h"

namespace tarvelin {
namespace {

using wintest::TestFolder;
using wintest::WriteBytes;

// Every entry the search yields, with its attributes as far as the add rules look at them.
std::map<std::string, std::int32_t> Search(const std::string& pattern, std::int32_t attr,
                                           int* result = nullptr) {
    std::map<std::string, std::int32_t> found;
    TSearchRec rec;
    int status = FindFirst(pattern, attr, rec);
    // Hands out only what FindFirst returned; the status that later ends the loop is not passed
    // on, so a caller sees 0 whenever at least one entry was found.
    if (result != nullptr) *result = status;
    while (status == 0) {
        // Bits above the mask of 63 are dropped, because the system may set others that the cases
        // don't expect.
        found[rec.Name] = rec.Attr & faAnyFile;
        status = FindNext(rec);
    }
    FindClose(rec);
    return found;
}

class FileSearchWin : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"a.txt", "noext", "\xE6\x97\xA5.txt", "hidden.txt", "ro.txt"})
            WriteBytes(folder_.Path(name), "x");
        // Setting attributes replaces the whole set, so hidden.txt and ro.txt also lose the
        // archive bit a new file may have.
        SetAttributes("hidden.txt", FILE_ATTRIBUTE_HIDDEN);
        SetAttributes("ro.txt", FILE_ATTRIBUTE_READONLY);
        ::CreateDirectoryW(Utf8ToWide(folder_.Path("folder.txt")).c_str(), nullptr);
    }
    void SetAttributes(const char* name, DWORD attributes) {
        ::SetFileAttributesW(Utf8ToWide(folder_.Path(name)).c_str(), attributes);
    }
    TestFolder folder_;
};

TEST_F(FileSearchWin, MaskSixtyThreeYieldsEveryEntryWithItsAttributes) {
    const auto found = Search(folder_.Path("*.txt"), faAnyFile);
    // The fifth entry is the folder; noext is left out because it lacks the ending.
    EXPECT_EQ(found.size(), 5u);
    EXPECT_EQ(found.at("a.txt") & (faDirectory | faHidden | faReadOnly), 0);
    EXPECT_EQ(found.at("\xE6\x97\xA5.txt") & faDirectory, 0);
    EXPECT_NE(found.at("hidden.txt") & faHidden, 0);
    EXPECT_NE(found.at("ro.txt") & faReadOnly, 0);
    EXPECT_NE(found.at("folder.txt") & faDirectory, 0);
    // "*.*" also names files without a dot, but never the folder's own entries.
    const auto all = Search(folder_.Path("*.*"), faAnyFile);
    EXPECT_EQ(all.count("noext"), 1u);
    EXPECT_EQ(all.count(".") + all.count(".."), 0u);
}

TEST_F(FileSearchWin, AttributesOutsideTheMaskAreSkipped) {
    const auto found = Search(folder_.Path("*.txt"), faReadOnly | faArchive);
    // Hidden and directory are the bits this mask lacks. Neither a.txt nor ro.txt carries one of
    // them, so both stay.
    EXPECT_EQ(found.count("hidden.txt") + found.count("folder.txt"), 0u);
    EXPECT_EQ(found.count("a.txt") + found.count("ro.txt"), 2u);
}

TEST_F(FileSearchWin, RelativePatternsSearchTheCurrentDirectory) {
    const std::string saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(folder_.Path()));
    const auto found = Search("a.*", faAnyFile);
    // Goes back before the fixture ends, since Windows does not remove a folder that is a current
    // directory.
    SetCurrentDir(saved);
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(found.count("a.txt"), 1u);
}

TEST_F(FileSearchWin, FailuresGiveTheSystemsErrorNumbers) {
    int result = 0;
    EXPECT_TRUE(Search(folder_.Path("missing\\*.txt"), faAnyFile, &result).empty());
    EXPECT_EQ(result, kErrorPathNotFound);
    // Here the folder exists and only the match is missing, which gives a different number from a
    // missing folder.
    EXPECT_TRUE(Search(folder_.Path("*.none"), faAnyFile, &result).empty());
    EXPECT_EQ(result, kErrorFileNotFound);
    EXPECT_TRUE(Search("", faAnyFile, &result).empty());
    EXPECT_NE(result, kErrorPathNotFound) << "an empty pattern is no missing folder";
    EXPECT_NE(result, 0);
}

// As dir and Explorer list a folder: letters without their case, the rest by code unit; names
// that differ in case alone (a Unix folder under Wine may hold both) in the order of their case.
TEST(SortAsListed, LettersWithoutTheirCaseAsDirLists) {
    std::vector<std::string> names{"d.txt", "B.txt",  "a.txt", "C.txt",       "_x.txt",
                                   "A.txt", "10.txt", "9.txt", "\xC3\xA9.txt"};
    SortAsListed(names);
    // Letters compare as capitals: "_" (0x5F) comes after "D" (0x44) but would come before "d"
    // (0x64). Digits go by code unit and not by value, so "10" precedes "9".
    EXPECT_EQ(names, (std::vector<std::string>{"10.txt", "9.txt", "A.txt", "a.txt", "B.txt",
                                               "C.txt", "d.txt", "_x.txt", "\xC3\xA9.txt"}));
}

}  // namespace
}  // namespace tarvelin
