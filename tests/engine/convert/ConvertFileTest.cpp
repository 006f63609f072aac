#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/convert/ConvertFile.h"
#include "engine/io/Exceptions.h"
#include "engine/io/FileOps.h"
#include "support/TempFolder.h"

namespace tarvelin {
namespace {

using test::Exists;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;

const TestModeQuery kTestMode = [] { return true; };
const TestModeQuery kInPlace = [] { return false; };

// Runs `call` and returns the text of the tarvelin::Exception it raises ("" when none).
template <typename Call>
std::string ErrorOf(Call call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

class ConvertFileTest : public ::testing::Test {
  protected:
    TempFolder dir;
};

TEST_F(ConvertFileTest, TestModeWritesBesideTheSourceAndOverwritesOnTheSecondRun) {
    const std::string a = dir / "a.txt";
    WriteBytes(a, "one\r\ntwo\r\nthree\r\n");
    ConvertFile(a, kDos, kUnix, kTestMode);
    EXPECT_EQ(ReadBytes(a + ".tLv"), "one\ntwo\nthree\n");

    // A shorter result must not keep the tail of the earlier, longer one.
    WriteBytes(a, "x\r\n");
    ConvertFile(a, kDos, kUnix, kTestMode);
    EXPECT_EQ(ReadBytes(a + ".tLv"), "x\n");
    EXPECT_EQ(ReadBytes(a), "x\r\n");
    EXPECT_EQ(dir.Names(), (Names{"a.txt", "a.txt.tLv"}));
}

TEST_F(ConvertFileTest, InPlaceReplacesTheContentUnderTheSameName) {
    const std::string a = dir / "a.txt";
    WriteBytes(a, "one\ntwo\n");
    ConvertFile(a, kAutoDetect, kDos, kInPlace);
    EXPECT_EQ(ReadBytes(a), "one\r\ntwo\r\n");
    EXPECT_EQ(dir.Names(), (Names{"a.txt"}));
}

TEST_F(ConvertFileTest, EmptyFileGivesEmptyOutputInBothModes) {
    const std::string a = dir / "empty";
    WriteBytes(a, "");
    ConvertFile(a, kUnix, kDos, kTestMode);
    ConvertFile(a, kUnix, kDos, kInPlace);
    EXPECT_EQ(ReadBytes(a), "");
    EXPECT_EQ(ReadBytes(a + ".tLv"), "");
}

TEST_F(ConvertFileTest, TestModeIsAskedOnceAfterLoadingNotBefore) {
    const std::string a = dir / "a.txt";
    WriteBytes(a, "old\n");
    int asked = 0;
    // Changing the source inside the query must not change what was already loaded.
    ConvertFile(a, kUnix, kDos, [&] {
        ++asked;
        WriteBytes(a, "new content\n");
        return true;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadBytes(a + ".tLv"), "old\r\n");
}

TEST_F(ConvertFileTest, SourcesThatCannotBeOpenedCreateNoOutput) {
    const std::string missing = dir / "missing.txt";
    const std::string folder = dir / "folder";
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    bool asked = false;
    const TestModeQuery query = [&] { return asked = true; };

    // A FIFO without a writer would block a plain open for ever.
    const std::pair<std::string, std::string> cases[] = {
        {missing, "No such file or directory"},
        {folder, "not a regular file"},
        {fifo, "not a regular file"},
        {dir / "missing-folder/a.txt", "No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ErrorOf([&, &path = path] { ConvertFile(path, kUnix, kDos, query); }),
                  "Cannot open file " + path + " (" + reason + ")");
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(dir.Names(), (Names{"fifo", "folder"}));
}

TEST_F(ConvertFileTest, ReadOnlyTargetIsRefusedEvenForRoot) {
    const std::string a = dir / "a.txt";
    WriteBytes(a, "one\n");
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    EXPECT_TRUE(ErrorOf([&] {
                    ConvertFile(a, kUnix, kDos, kInPlace);
                }).starts_with("Cannot create file " + a));
    EXPECT_EQ(ReadBytes(a), "one\n");
    EXPECT_EQ(dir.Names(), (Names{"a.txt"}));
}

TEST_F(ConvertFileTest, UnwritableFolderIsRefusedInBothModes) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
    const std::string a = dir / "a.txt";
    WriteBytes(a, "one\n");
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    EXPECT_TRUE(ErrorOf([&] {
                    ConvertFile(a, kUnix, kDos, kInPlace);
                }).starts_with("Cannot create file " + a));
    EXPECT_TRUE(ErrorOf([&] {
                    ConvertFile(a, kUnix, kDos, kTestMode);
                }).starts_with("Cannot create file " + a + ".tLv"));
    EXPECT_EQ(ReadBytes(a), "one\n");
    EXPECT_EQ(dir.Names(), (Names{"a.txt"}));
}

TEST_F(ConvertFileTest, SymbolicLinkConvertsItsTargetAndStaysALink) {
    const std::string real = dir / "real.txt";
    const std::string sub = dir / "sub";
    const std::string link = sub + "/link.txt";
    WriteBytes(real, "one\ntwo\n");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    // A relative link is resolved against its own folder, not the current one.
    ASSERT_EQ(::symlink("../real.txt", link.c_str()), 0);

    ConvertFile(link, kUnix, kDos, kInPlace);

    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(real), "one\r\ntwo\r\n");
    EXPECT_EQ(dir.Names(), (Names{"real.txt", "sub"}));

    // In test mode the copy lies beside the name that was given, the link.
    ConvertFile(link, kDos, kUnix, kTestMode);
    EXPECT_EQ(ReadBytes(link + ".tLv"), "one\ntwo\n");
    EXPECT_EQ(dir.Names(), (Names{"real.txt", "sub"}));
}

TEST_F(ConvertFileTest, ChainOfLinksAcrossFoldersIsFollowedToTheEnd) {
    const std::string real = dir.Write("real.txt", "one\n");
    ASSERT_EQ(::mkdir((dir / "a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "b").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("../real.txt", (dir / "b/second").c_str()), 0);
    ASSERT_EQ(::symlink("../b/second", (dir / "a/first").c_str()), 0);
    ConvertFile(dir / "a/first", kUnix, kDos, kInPlace);
    EXPECT_EQ(ReadBytes(real), "one\r\n");

    ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
    EXPECT_EQ(ErrorOf([&] { ConvertFile(dir / "loop", kUnix, kDos, kInPlace); }),
              "Cannot open file " + (dir / "loop") + " (Too many levels of symbolic links)");
}

TEST_F(ConvertFileTest, HardLinkedFileIsRefusedAndBothNamesKeepTheirBytes) {
    const std::string a = dir / "a.txt";
    const std::string b = dir / "b.txt";
    WriteBytes(a, "one\n");
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
    EXPECT_TRUE(ErrorOf([&] {
                    ConvertFile(a, kUnix, kDos, kInPlace);
                }).starts_with("Cannot create file " + a + " ("));
    EXPECT_EQ(ReadBytes(a), "one\n");
    EXPECT_EQ(ReadBytes(b), "one\n");
    struct stat st;
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(dir.Names(), (Names{"a.txt", "b.txt"}));
}

TEST_F(ConvertFileTest, ReplacedFileKeepsItsPermissionBits) {
    const std::string a = dir / "a.sh";
    WriteBytes(a, "one\n");
    ASSERT_EQ(::chmod(a.c_str(), 0751), 0);
    ConvertFile(a, kUnix, kDos, kInPlace);
    EXPECT_EQ(ModeOf(a), 0751u);
}

// A test-mode copy is a copy as `cp` makes one: the source's permission bits less the umask, so
// that a private file's copy is private too, and no set-id bits.
TEST_F(ConvertFileTest, TestModeCopyGetsTheSourcesPermissionBitsLessTheUmask) {
    struct Case {
        mode_t source;
        mode_t umask;
        mode_t copy;
    };
    const Case cases[] = {
        {0600, 022, 0600}, {0751, 027, 0750}, {0666, 002, 0664}, {06755, 022, 0755}};
    for (const bool unnamed : {true, false}) {
        FileOps ops = ActiveFileOps();
        ops.unnamedTemporaryFiles = unnamed;
        ScopedFileOps temporaries(ops);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::oct << c.source << " with umask " << c.umask
                                            << (unnamed ? ", unnamed" : ", named"));
            const std::string a = dir / "a.txt";
            WriteBytes(a, "one\n");
            ASSERT_EQ(::chmod(a.c_str(), c.source), 0);
            WriteBytes(a + ".tLv", "an earlier copy, whose mode does not count");
            const mode_t saved = ::umask(c.umask);
            ConvertFile(a, kUnix, kDos, kTestMode);
            ::umask(saved);
            EXPECT_EQ(ModeOf(a + ".tLv"), c.copy);
            EXPECT_EQ(ReadBytes(a + ".tLv"), "one\r\n");
        }
    }
}

TEST_F(ConvertFileTest, OwnerAndSetIdBitsSurviveWhenRootReplacesAnotherUsersFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const std::string a = dir / "tool";
    WriteBytes(a, "one\n");
    ASSERT_EQ(::chown(a.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(a.c_str(), 06755), 0);
    ConvertFile(a, kUnix, kDos, kInPlace);
    struct stat st;
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
    EXPECT_EQ(st.st_mode & 07777, 06755u);
}

TEST_F(ConvertFileTest, LongFileNameCanStillBeReplaced) {
    // The temporary name beside it must still fit a name component.
    const std::string a = dir / std::string(250, 'n');
    WriteBytes(a, "one\n");
    ConvertFile(a, kUnix, kMacintosh, kInPlace);
    EXPECT_EQ(ReadBytes(a), "one\r");
    EXPECT_EQ(dir.Names().size(), 1u);
}

TEST_F(ConvertFileTest, OutOfRangeStylesAreRejectedBeforeAnyFileIsTouched) {
    const std::string a = dir / "a.txt";
    WriteBytes(a, "one\n");
    bool asked = false;
    const TestModeQuery query = [&] { return asked = true; };
    const std::pair<LineBreakStyle, LineBreakStyle> cases[] = {
        {-1, kDos}, {kAnyBreak + 1, kDos}, {kUnix, -1}, {kUnix, 3}};
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(testing::Message() << from << " -> " << to);
        EXPECT_THROW(ConvertFile(a, from, to, query), EArgumentError);
        // Checked before the file is even opened.
        EXPECT_THROW(ConvertFile(dir / "missing", from, to, query), EArgumentError);
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(ReadBytes(a), "one\n");
    EXPECT_EQ(dir.Names(), (Names{"a.txt"}));
}

}  // namespace
}  // namespace tarvelin
