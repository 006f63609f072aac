#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/convert/ConvertFile.h"
#include "engine/convert/FileBatch.h"
#include "engine/io/Exceptions.h"
#include "engine/io/FileOps.h"
#include "engine/io/ThreadPool.h"
#include "support/Sanitizers.h"
#include "support/TempFolder.h"

namespace tarvelin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;

// Conversions among several local users: run as root, acting as the others by giving files
// away and by converting in a child process that has become one of them.

constexpr uid_t kAlice = 4321;
constexpr uid_t kBob = 4322;
const std::string kOriginal = "one\ntwo\n";
const std::string kConverted = "one\r\ntwo\r\n";

// Runs `work` as `uid` (with the group of the same number and no others) in a child process;
// the text it returns.
std::string RunAs(uid_t uid, const std::function<std::string()>& work) {
    int pipe[2];
    if (::pipe(pipe) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        std::string result;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
            ::setresuid(uid, uid, uid) != 0) {
            result = "cannot become the other user";
        } else {
            result = work();
        }
        (void)!::write(pipe[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            result.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

// Converts `path` as `uid`; the error's text, or "" if none.
std::string ConvertAs(uid_t uid, const std::string& path, bool testMode) {
    return RunAs(uid, [&] {
        try {
            ConvertFile(path, kUnix, kDos, [&] { return testMode; });
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    });
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Links are followed by the program itself, hop by hop, so it applies the kernel's rule for
// shared folders itself too, whatever fs.protected_symlinks says.
struct LinkCase {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool refused;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkInSharedFolder : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkInSharedFolder, IsFollowedOnlyByItsOwnerOrWhenTheFolderOwnerOwnsIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give links and folders away";
    const LinkCase& c = GetParam();
    TempFolder dir;
    const std::string victim = dir.Write("victim.conf", kOriginal);
    const std::string shared = dir / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    const std::string link = shared + "/notes.txt";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "test mode" : "in place");
        WriteBytes(victim, kOriginal);
        std::string error;
        try {
            ConvertFile(link, kUnix, kDos, [&] { return testMode; });
        } catch (const Exception& e) {
            error = e.what();
        }
        if (c.refused) {
            EXPECT_EQ(error, "Cannot open file " + link + " (Permission denied)");
            EXPECT_EQ(ReadBytes(victim), kOriginal);
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(ReadBytes(testMode ? link + ".tLv" : victim), kConverted);
        }
        EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
        ::unlink((link + ".tLv").c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkInSharedFolder,
    ::testing::Values(LinkCase{"AnotherUsersLinkInAStickySharedFolder", 01777, 0, kAlice, true},
                      LinkCase{"TheFolderOwnersLink", 01777, kAlice, kAlice, false},
                      LinkCase{"TheFollowersOwnLink", 01777, kAlice, 0, false},
                      LinkCase{"SharedFolderThatIsNotSticky", 0777, 0, kAlice, false},
                      LinkCase{"StickyFolderOnlyItsGroupMayWrite", 01775, 0, kAlice, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A replacement is a new file, which belongs to whoever makes it until it is given the old
// one's owner and group. Where that is not allowed, the file would pass to the converting user
// and the access its ACL and mode grant would move with it: refused before any work.
struct OwnerCase {
    const char* name;
    uid_t owner;
    gid_t group;
    bool testMode;
    bool refused;
};
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class OwnerAndGroup : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OwnerAndGroup, AreKeptOrTheReplacementIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    const OwnerCase& c = GetParam();
    TempFolder dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const std::string file = dir.Write("notes.txt", kOriginal);
    ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);

    const std::string error = ConvertAs(kBob, file, c.testMode);
    const struct stat after = StatOf(file);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    if (c.refused) {
        EXPECT_EQ(error, "Cannot create file " + file + " (its owner or group cannot be kept)");
        EXPECT_EQ(ReadBytes(file), kOriginal);
        EXPECT_EQ(dir.Names(), Names{"notes.txt"});
    } else if (c.testMode) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(StatOf(file + ".tLv").st_uid, kBob) << "a copy is its maker's";
        EXPECT_EQ(ReadBytes(file + ".tLv"), kConverted);
    } else {
        EXPECT_EQ(error, "");
        EXPECT_EQ(ReadBytes(file), kConverted);
        EXPECT_EQ(dir.Names(), Names{"notes.txt"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnerAndGroup,
    ::testing::Values(OwnerCase{"AnotherUsersFile", kAlice, kAlice, false, true},
                      OwnerCase{"OwnFileOfAGroupWeAreNotIn", kBob, kAlice, false, true},
                      OwnerCase{"OwnFile", kBob, kBob, false, false},
                      OwnerCase{"AnotherUsersFileInTestMode", kAlice, kAlice, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder that may be entered and written but not listed opens only as a reference, which
// cannot be flushed: each name given there is made durable by flushing its file once more after
// the rename, before the file is reported. The calls are logged in the child, which says what
// went wrong.
std::string NamesFlushedThroughTheirFiles(const std::vector<std::string>& files) {
    struct Event {
        char kind;  // 'n' named, 'f' a file flushed, 'r' reported
        ino_t inode;
    };
    std::mutex mutex;
    std::vector<Event> log;
    const auto note = [&](char kind, ino_t inode) {
        const std::lock_guard lock(mutex);
        log.push_back({kind, inode});
    };
    FileOps ops = ActiveFileOps();
    ops.sync = [&, sync = ops.sync](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) note('f', st.st_ino);
        return sync(fd);
    };
    ops.rename = [&, rename = ops.rename](int folder, const char* from, const char* to,
                                          bool exchange) {
        const int result = rename(folder, from, to, exchange);
        struct stat st {};
        if (result == 0 && ::fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
            note('n', st.st_ino);
        return result;
    };
    std::string problems;
    {
        const ScopedFileOps logged(ops);
        ConvertFiles(
            files, kUnix, kDos, false, {},
            [&](std::size_t i, const FileOutcome& outcome) {
                if (outcome.error) {
                    try {
                        std::rethrow_exception(outcome.error);
                    } catch (const Exception& e) {
                        problems += std::string(e.what()) + "; ";
                    }
                }
                struct stat st {};
                ::stat(files[i].c_str(), &st);
                note('r', st.st_ino);
            },
            BatchOptions{.threads = 2, .filesPerFlush = 2, .stop = {}});
    }
    for (const Event& report : log) {
        if (report.kind != 'r') continue;
        bool named = false;
        bool flushed = false;
        for (const Event& e : log) {
            if (&e == &report) break;
            if (e.kind == 'n' && e.inode == report.inode) named = true;
            if (e.kind == 'f' && e.inode == report.inode && named) flushed = true;
        }
        if (!flushed) problems += "a name was reported before its file was flushed after it; ";
    }
    return problems;
}

TEST(FolderThatCannotBeListed, EachNameIsMadeDurableThroughItsFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (test::kThreadSanitizer && SharedPool().Threads() > 0)
        GTEST_SKIP() << "ThreadSanitizer ends a child that starts threads after this process did";
    TempFolder dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string drop = dir / "drop";
    ASSERT_EQ(::mkdir(drop.c_str(), 0333), 0);
    std::vector<std::string> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        files.push_back(drop + "/" + name);
        WriteBytes(files.back(), kOriginal);
        ASSERT_EQ(::chown(files.back().c_str(), kBob, kBob), 0);
    }
    ASSERT_EQ(::chmod(drop.c_str(), 0333), 0);
    EXPECT_EQ(RunAs(kBob, [&] { return NamesFlushedThroughTheirFiles(files); }), "");
    for (const std::string& file : files) EXPECT_EQ(ReadBytes(file), kConverted) << file;
}

}  // namespace
}  // namespace tarvelin
