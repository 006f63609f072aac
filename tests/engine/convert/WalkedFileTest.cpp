// Files that a walk of a folder found, opened by the file layer once the tree has changed: each is
// opened only where the walk found it, alone, in a batch and for reading alone.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/convert/FileBatch.h"
#include "engine/io/Exceptions.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/SafeFile.h"
#include "support/TempFolder.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

const std::string kLoop = std::strerror(ELOOP);

// The folder `root` names as a walk that begins there sees it.
WalkedFolder Walked(const std::string& root) {
    struct stat st;
    EXPECT_EQ(::stat(root.c_str(), &st), 0);
    return {root.size() + 1, static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino)};
}

// What became of each file: "done", or the error's text.
using Opening = std::function<std::vector<std::string>(const std::vector<SourcePath>&)>;

std::string TextOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::vector<std::string> InPlaceOneByOne(const std::vector<SourcePath>& files) {
    std::vector<std::string> outcomes;
    for (const SourcePath& file : files) {
        try {
            ConvertFile(file, kUnix, kDos, [] { return false; });
            outcomes.emplace_back("done");
        } catch (...) {
            outcomes.push_back(TextOf(std::current_exception()));
        }
    }
    return outcomes;
}

std::vector<std::string> InBatches(const std::vector<SourcePath>& files, bool testMode) {
    std::vector<std::string> outcomes;
    ConvertFiles(files, kUnix, kDos, testMode, {},
                 [&](std::size_t, const FileOutcome& outcome) {
                     outcomes.push_back(outcome.error ? TextOf(outcome.error) : "done");
                 },
                 {.threads = 4, .filesPerFlush = 2, .stop = {}});
    return outcomes;
}

std::vector<std::string> ReadOnly(const std::vector<SourcePath>& files) {
    std::vector<std::string> outcomes;
    for (const SourcePath& file : files) {
        try {
            TSourceFile source(file);
            TMemoryStream bytes;
            source.ReadAll(bytes);
            outcomes.emplace_back(std::string(bytes.Memory(), bytes.Size()) == "f\n"
                                      ? "done"
                                      : "read " + std::string(bytes.Memory(), bytes.Size()));
        } catch (...) {
            outcomes.push_back(TextOf(std::current_exception()));
        }
    }
    return outcomes;
}

struct Way {
    const char* name;
    Opening open;
};
void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

class WalkedFileTest : public ::testing::TestWithParam<Way> {
  protected:
    // t/a/b/f as the walk finds it, beside out/a/b/f that no link may lead the files to.
    WalkedFileTest() {
        fs::create_directories(dir / "t/a/b");
        fs::create_directories(dir / "out/a/b");
        WriteBytes(dir / "t/a/b/f", "f\n");
        WriteBytes(dir / "t/z", "f\n");
        WriteBytes(dir / "out/a/b/f", "SECRET\n");
        fs::create_directory_symlink("t", dir / "link-to-t");
    }
    SourcePath Found(const std::string& root, const std::string& below) const {
        return {dir / root + "/" + below, Walked(dir / root)};
    }
    void SwapForLink(const std::string& name, const std::string& target) const {
        fs::rename(dir / name, dir / name + ".old");
        fs::create_symlink(target, dir / name);
    }
    void ExpectOutsideUntouched() const {
        EXPECT_EQ(ReadBytes(dir / "out/a/b/f"), "SECRET\n");
        EXPECT_FALSE(test::Exists(dir / "out/a/b/f.tLv"));
    }
    TempFolder dir;
};

TEST_P(WalkedFileTest, OpensTheFileWhereTheWalkFoundItAlsoThroughTheLinkNamed) {
    const std::vector<SourcePath> files{Found("t", "a/b/f"), Found("link-to-t", "a/b/f")};
    EXPECT_EQ(GetParam().open(files), std::vector<std::string>(2, "done"));
}

// Each name on the way below the folder walked, and the file's own, swapped for a link once the
// walk has listed the tree: refused with the system's reason, and nothing of the link's target is
// read or written; the next file goes on.
TEST_P(WalkedFileTest, LinkPlantedBelowTheFolderWalkedIsRefused) {
    struct Case {
        const char* swapped;
        const char* target;
    };
    for (const Case& c : {Case{"t/a", "../out/a"}, Case{"t/a/b", "../../out/a/b"},
                          Case{"t/a/b/f", "../../../out/a/b/f"}}) {
        SCOPED_TRACE(c.swapped);
        const std::vector<SourcePath> files{Found("t", "a/b/f"), Found("t", "z")};
        SwapForLink(c.swapped, c.target);
        EXPECT_EQ(GetParam().open(files),
                  (std::vector<std::string>{
                      "Cannot open file " + files[0].path + " (" + kLoop + ")", "done"}));
        ExpectOutsideUntouched();
        fs::remove(dir / c.swapped);
        fs::rename(dir / c.swapped + ".old", dir / c.swapped);
    }
}

// The folder named may be a link, but only to the folder the walk listed.
TEST_P(WalkedFileTest, FolderWalkedThatIsAnotherFolderNowIsRefused) {
    const std::vector<SourcePath> files{Found("t", "a/b/f"), Found("link-to-t", "a/b/f")};
    SwapForLink("t", "out");
    SwapForLink("link-to-t", "out");
    const std::string changed = " (" + std::string(kChangedWhileConverted) + ")";
    EXPECT_EQ(GetParam().open(files),
              (std::vector<std::string>{"Cannot open file " + files[0].path + changed,
                                        "Cannot open file " + files[1].path + changed}));
    ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Ways, WalkedFileTest,
                         ::testing::Values(Way{"InPlaceOneByOne", InPlaceOneByOne},
                                           Way{"InPlaceInBatches",
                                               [](const std::vector<SourcePath>& files) {
                                                   return InBatches(files, false);
                                               }},
                                           Way{"TestModeInBatches",
                                               [](const std::vector<SourcePath>& files) {
                                                   return InBatches(files, true);
                                               }},
                                           Way{"ReadOnly", ReadOnly}),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param.name);
                         });

// A batch opens each folder once for the files in it: the folder a named path reaches through a
// link is not the one a walked file in the same folder may be opened in.
TEST(WalkedFileBatch, FolderOpenedForANamedPathServesNoWalkedFile) {
    TempFolder dir;
    fs::create_directories(dir / "t/a");
    fs::create_directories(dir / "out/a");
    WriteBytes(dir / "t/a/f", "f\n");
    WriteBytes(dir / "out/a/f", "SECRET\n");
    WriteBytes(dir / "out/a/g", "g\n");
    const SourcePath walked{dir / "t/a/f", Walked(dir / "t")};
    fs::rename(dir / "t/a", dir / "t/a.old");
    fs::create_directory_symlink("../out/a", dir / "t/a");

    EXPECT_EQ(
        InBatches({SourcePath(dir / "t/a/g"), walked}, false),
        (std::vector<std::string>{"done", "Cannot open file " + walked.path + " (" + kLoop + ")"}));
    EXPECT_EQ(ReadBytes(dir / "out/a/g"), "g\r\n");
    EXPECT_EQ(ReadBytes(dir / "out/a/f"), "SECRET\n");
}

}  // namespace
}  // namespace tarvelin
