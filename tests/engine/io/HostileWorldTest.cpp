#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/convert/ConvertFile.h"
#include "engine/convert/ParallelConvert.h"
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

// Other programs acting at the moments a conversion cannot see: each attack runs at one
// FileStep, so that it lands exactly between two of the conversion's own steps.

const std::string kOriginal = "one\ntwo\n";
const std::string kConverted = "one\r\ntwo\r\n";
const std::string kSecret = "the victim's own content\n";

struct World {
    TempFolder dir;
    std::string file = dir / "notes.txt";
    std::string victim = dir / "victim";

    World() {
        WriteBytes(file, kOriginal);
        WriteBytes(victim, kSecret);
    }
    // Puts a link to the victim at `path` in one step, as an attacker would (a rename over it).
    void LinkToVictim(const std::string& path) const {
        const std::string planted = dir / "planted";
        ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
        ASSERT_EQ(::rename(planted.c_str(), path.c_str()), 0);
    }
    void Append(const std::string& line) const {
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        ::close(fd);
    }
    bool IsLink(const std::string& path) const {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
};

void RewriteKeepingSizeAndTime(const World& world) {
    struct stat before;
    ASSERT_EQ(::stat(world.file.c_str(), &before), 0);
    // Past the change time's granularity, so the rewrite is one the clock can show.
    const timespec tick{0, 20000000};
    ::nanosleep(&tick, nullptr);
    const int fd = ::open(world.file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "X", 1, 0), 1);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

struct Variant {
    const char* name;
    bool unnamed;   // temporary files without a name
    bool exchange;  // the file system swaps two names atomically
};
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// Converts `world.file` with the attack run once at `at`; returns the error's text, "" if none.
std::string ConvertUnderAttack(const Variant& variant, bool testMode, const std::string& path,
                               FileStep at, const std::function<void()>& attack,
                               const ConvertOptions& options = {}) {
    FileOps ops = ActiveFileOps();
    ops.unnamedTemporaryFiles = variant.unnamed;
    if (!variant.exchange)
        ops.rename = [rename = ops.rename](int folder, const char* from, const char* to,
                                           bool exchange) {
            return exchange ? (errno = EINVAL, -1) : rename(folder, from, to, false);
        };
    ops.step = [&, done = false](FileStep step) mutable {
        if (step == at && !done) {
            done = true;
            attack();
        }
    };
    ScopedFileOps hostile(ops);
    try {
        ConvertFile(
            path, kUnix, kDos, [&] { return testMode; }, options);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

class HostileWorldTest : public ::testing::TestWithParam<Variant> {
  protected:
    std::string Convert(FileStep at, const std::function<void()>& attack, bool testMode = false) {
        return ConvertUnderAttack(GetParam(), testMode, world.file, at, attack);
    }
    std::string Changed() const {
        return "Cannot create file " + world.file + " (" + kChangedWhileConverted + ")";
    }
    World world;
};

// The old file itself becomes the backup: its inode where names can be swapped, and everything it
// carries. A link planted at the backup's name at the last moment is replaced as a name.
TEST_P(HostileWorldTest, BackupIsTheOldFileAndALinkPlantedAtItsNameIsNeverFollowed) {
    const std::string backup = world.file + "~";
    ASSERT_EQ(::chmod(world.file.c_str(), 0640), 0);
    const timespec times[2] = {{1000000000, 5}, {1000000000, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, world.file.c_str(), times, 0), 0);
    struct stat before;
    ASSERT_EQ(::stat(world.file.c_str(), &before), 0);
    ConvertOptions options;
    options.backupSuffix = "~";
    EXPECT_EQ(ConvertUnderAttack(
                  GetParam(), false, world.file, FileStep::OutputChecked,
                  [&] { world.LinkToVictim(backup); }, options),
              "");
    EXPECT_EQ(ReadBytes(world.file), kConverted);
    EXPECT_EQ(ReadBytes(world.victim), kSecret);
    struct stat kept;
    ASSERT_EQ(::lstat(backup.c_str(), &kept), 0);
    EXPECT_TRUE(S_ISREG(kept.st_mode));
    EXPECT_EQ(ReadBytes(backup), kOriginal);
    EXPECT_EQ(kept.st_mode & 07777, 0640u);
    EXPECT_EQ(kept.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(kept.st_mtim.tv_nsec, 5);
    EXPECT_EQ(kept.st_ino, before.st_ino);
    EXPECT_EQ(kept.st_nlink, 1u);
    EXPECT_EQ(world.dir.Names(), (Names{"notes.txt", "notes.txt~", "victim"}));
}

// A folder at the backup's name: refused before anything changes, or, planted after the check,
// the replacement is undone.
TEST_P(HostileWorldTest, BackupThatCannotTakeItsNameLeavesTheFileAsItWas) {
    const std::string backup = world.file + ".orig";
    ConvertOptions options;
    options.backupSuffix = ".orig";
    ASSERT_EQ(::mkdir(backup.c_str(), 0700), 0);
    EXPECT_EQ(ConvertUnderAttack(
                  GetParam(), false, world.file, FileStep::OutputComplete, [] {}, options),
              "Cannot create file " + backup + " (not a regular file)");
    EXPECT_EQ(ReadBytes(world.file), kOriginal);
    ASSERT_EQ(::rmdir(backup.c_str()), 0);

    const std::string error = ConvertUnderAttack(
        GetParam(), false, world.file, FileStep::OutputChecked,
        [&] { ASSERT_EQ(::mkdir(backup.c_str(), 0700), 0); }, options);
    EXPECT_TRUE(error.starts_with("Cannot create file " + backup + " (")) << error;
    EXPECT_EQ(ReadBytes(world.file), kOriginal);
    EXPECT_EQ(world.dir.Names(), (Names{"notes.txt", "notes.txt.orig", "victim"}));
}

TEST_P(HostileWorldTest, NameSwappedForALinkBeforeTheCheckIsRefusedAndNothingIsWrittenThrough) {
    EXPECT_EQ(Convert(FileStep::OutputComplete, [&] { world.LinkToVictim(world.file); }),
              Changed());
    EXPECT_EQ(ReadBytes(world.victim), kSecret);
    EXPECT_TRUE(world.IsLink(world.file));
    EXPECT_EQ(world.dir.Names(), (Names{"notes.txt", "victim"}));
}

TEST_P(HostileWorldTest, NameSwappedForALinkAfterTheCheckNeverReachesTheLinksTarget) {
    const std::string error =
        Convert(FileStep::OutputChecked, [&] { world.LinkToVictim(world.file); });
    EXPECT_EQ(ReadBytes(world.victim), kSecret);
    if (GetParam().exchange) {
        // What the swap brought out was not the file that was read: it went back.
        EXPECT_EQ(error, Changed());
        EXPECT_TRUE(world.IsLink(world.file));
    } else {
        // Without an atomic swap the link, as a name, is what the rename replaces.
        EXPECT_EQ(error, "");
        EXPECT_EQ(ReadBytes(world.file), kConverted);
    }
    EXPECT_EQ(world.dir.Names(), (Names{"notes.txt", "victim"}));
}

TEST_P(HostileWorldTest, LineAppendedByAnotherProgramIsNotUndone) {
    for (const FileStep at : {FileStep::OutputComplete, FileStep::OutputChecked}) {
        if (at == FileStep::OutputChecked && !GetParam().exchange) continue;  // see above
        SCOPED_TRACE(at == FileStep::OutputComplete ? "before the check" : "after the check");
        WriteBytes(world.file, kOriginal);
        EXPECT_EQ(Convert(at, [&] { world.Append("three\n"); }), Changed());
        EXPECT_EQ(ReadBytes(world.file), kOriginal + "three\n");
        EXPECT_EQ(world.dir.Names(), (Names{"notes.txt", "victim"}));
    }
}

// A hard link made just before the replacement would be split by it: the old name would keep
// the old content and the new one the new. After the swap the link count is compared too.
TEST_P(HostileWorldTest, HardLinkMadeJustBeforeTheReplacementIsNotSplit) {
    for (const FileStep at : {FileStep::OutputComplete, FileStep::OutputChecked}) {
        if (at == FileStep::OutputChecked && !GetParam().exchange) continue;  // see above
        SCOPED_TRACE(at == FileStep::OutputComplete ? "before the check" : "after the check");
        const std::string second = world.dir / "second";
        EXPECT_EQ(Convert(at, [&] { ASSERT_EQ(::link(world.file.c_str(), second.c_str()), 0); }),
                  Changed());
        struct stat st;
        ASSERT_EQ(::stat(world.file.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 2u);
        EXPECT_EQ(ReadBytes(world.file), kOriginal);
        EXPECT_EQ(world.dir.Names(), (Names{"notes.txt", "second", "victim"}));
        ::unlink(second.c_str());
    }
}

// Rewritten in place with its modification time put back (touch -r): only the change time
// shows it.
TEST_P(HostileWorldTest, RewriteThatPutsTheTimeBackIsNotUndone) {
    EXPECT_EQ(Convert(FileStep::OutputComplete, [&] { RewriteKeepingSizeAndTime(world); }),
              Changed());
    EXPECT_EQ(ReadBytes(world.file), "X" + kOriginal.substr(1));
}

TEST_P(HostileWorldTest, FileCutShortOrRemovedMeanwhileStaysAsTheOtherProgramLeftIt) {
    EXPECT_EQ(Convert(FileStep::OutputComplete, [&] { ::truncate(world.file.c_str(), 2); }),
              Changed());
    EXPECT_EQ(ReadBytes(world.file), kOriginal.substr(0, 2));

    WriteBytes(world.file, kOriginal);
    EXPECT_EQ(Convert(FileStep::OutputComplete, [&] { ::unlink(world.file.c_str()); }), Changed());
    EXPECT_FALSE(Exists(world.file));

    WriteBytes(world.file, kOriginal);
    const std::string other = world.dir.Write("other", "another file\n");
    EXPECT_EQ(
        Convert(FileStep::OutputComplete, [&] { ::rename(other.c_str(), world.file.c_str()); }),
        Changed());
    EXPECT_EQ(ReadBytes(world.file), "another file\n");
    EXPECT_EQ(world.dir.Names(), (Names{"notes.txt", "victim"}));
}

// Large files used to be mapped, and a mapped file cut short killed the process when the
// conversion touched the missing pages. Files are read a chunk at a time, from 4 MiB on several
// threads: cut short before the first read, both sizes must see the cut.
TEST_P(HostileWorldTest, LargeFileCutShortWhileItIsReadIsAReadErrorAndTheNextFileStillConverts) {
    for (const std::size_t size : {std::size_t{4} << 20, std::size_t{40} << 20}) {
        SCOPED_TRACE(testing::Message() << (size >> 20) << " MiB");
        std::string large;
        while (large.size() < size) large += "a line of text in a large file\n";
        WriteBytes(world.file, large);
        EXPECT_EQ(Convert(FileStep::SourceOpened, [&] { ::truncate(world.file.c_str(), 4096); }),
                  "Stream read error (the file was cut short while it was read)");
        EXPECT_EQ(ReadBytes(world.file), large.substr(0, 4096));
        EXPECT_EQ(world.dir.Names(), (Names{"notes.txt", "victim"}));

        WriteBytes(world.file, kOriginal);
        EXPECT_EQ(Convert(FileStep::SourceOpened, [] {}), "");
        EXPECT_EQ(ReadBytes(world.file), kConverted);
    }
}

// A large file is read a chunk at a time, on several threads: cut short once its first chunk is
// in, it fails with the same read error, also where a worker thread meets the cut, and nothing
// is written.
TEST(HostileWorld, FileCutShortAfterItsFirstChunkIsAReadErrorOnAnyThread) {
    std::string large;
    while (large.size() < (6u << 20)) large += "a line of text in a large file\n";
    const fast::ParallelLimits saved = fast::GetParallelLimits();
    for (const unsigned threads : {1u, 4u}) {
        for (const bool testMode : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << threads << " threads, " << (testMode ? "test mode" : "in place"));
            fast::SetParallelLimits({threads == 1 ? large.size() * 2 : 0, 0, threads});
            World world;
            WriteBytes(world.file, large);
            FileOps ops = ActiveFileOps();
            std::atomic<bool> cut{false};
            ops.read = [&, read = ops.read](int fd, void* buffer, std::size_t count,
                                            std::uint64_t offset) {
                if (offset > 0 && !cut.exchange(true)) {
                    EXPECT_EQ(::truncate(world.file.c_str(), 4096), 0);
                }
                return read(fd, buffer, count, offset);
            };
            std::string error;
            {
                ScopedFileOps cutting(ops);
                try {
                    ConvertFile(world.file, kUnix, kDos, [&] { return testMode; });
                } catch (const Exception& e) {
                    error = e.what();
                }
            }
            EXPECT_EQ(error, "Stream read error (the file was cut short while it was read)");
            EXPECT_EQ(ReadBytes(world.file), large.substr(0, 4096));
            EXPECT_EQ(world.dir.Names(), (Names{"notes.txt", "victim"}));
        }
    }
    fast::SetParallelLimits(saved);
}

// Another program's write while the file is read, a chunk at a time on several threads or in one
// go, would give a torn mix of its old and new content: refused in both modes, and nothing written.
struct ChangeWhileRead {
    const char* name;
    std::function<void(const World&)> change;
};

TEST(HostileWorld, FileChangedWhileItIsReadIsRefusedInBothModes) {
    const ChangeWhileRead changes[] = {
        {"grows", [](const World& world) { world.Append("one more\n"); }},
        {"rewritten with its time put back", RewriteKeepingSizeAndTime},
    };
    std::string large;
    while (large.size() < (48u << 20)) large += "a line of text in a large file\n";
    for (const std::size_t size : {std::size_t{100}, large.size()}) {
        for (const ChangeWhileRead& change : changes) {
            for (const bool testMode : {true, false}) {
                SCOPED_TRACE(testing::Message() << size << " bytes, " << change.name << ", "
                                                << (testMode ? "test mode" : "in place"));
                World world;
                WriteBytes(world.file, large.substr(0, size));
                std::string left;
                const std::string error = ConvertUnderAttack(
                    Variant{"", true, true}, testMode, world.file, FileStep::SourceOpened, [&] {
                        change.change(world);
                        left = ReadBytes(world.file);
                    });
                EXPECT_EQ(error, std::string("Stream read error (") + kChangedWhileConverted + ")");
                EXPECT_TRUE(ReadBytes(world.file) == left) << "the other program's content";
                EXPECT_EQ(world.dir.Names(), (Names{"notes.txt", "victim"}));
            }
        }
    }
}

// A FIFO in the list is looked at without opening it: opened for reading, even without
// blocking, it would release a writer waiting at the other end, which then writes to nobody.
TEST(HostileWorld, FifoIsRefusedWithoutReleasingAWriterWaitingOnIt) {
    World world;
    const std::string fifo = world.dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::atomic<bool> released{false};
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        released = true;
        if (fd >= 0) ::close(fd);
    });
    // Time for the writer to wait in its open; a late one only makes this test see less.
    const timespec settle{0, 50000000};
    ::nanosleep(&settle, nullptr);
    EXPECT_EQ(
        ConvertUnderAttack(Variant{"", true, true}, false, fifo, FileStep::SourceOpened, [] {}),
        "Cannot open file " + fifo + " (not a regular file)");
    ::nanosleep(&settle, nullptr);
    EXPECT_FALSE(released.load()) << "the conversion opened the FIFO";
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close(reader);
}

// While it fills, the output is either a file without a name, which nobody can open, or a name
// that only its owner may open; it gets the target's mode only when complete.
TEST_P(HostileWorldTest, OutputIsPrivateWhileItFills) {
    ASSERT_EQ(::chmod(world.file.c_str(), 0644), 0);
    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "test mode" : "in place");
        Names during;
        mode_t temporaryMode = 0;
        FileOps ops = ActiveFileOps();
        ops.unnamedTemporaryFiles = GetParam().unnamed;
        ops.write = [&, write = ops.write](int fd, const void* buffer, std::size_t count) {
            during = world.dir.Names();
            for (const std::string& name : during) {
                struct stat st;
                if (name.starts_with(".") && ::lstat((world.dir / name).c_str(), &st) == 0)
                    temporaryMode = st.st_mode & 07777;
            }
            return write(fd, buffer, count);
        };
        {
            ScopedFileOps watching(ops);
            ConvertFile(world.file, kUnix, kDos, [&] { return testMode; });
        }
        const Names before{"notes.txt", "victim"};
        if (GetParam().unnamed) {
            EXPECT_EQ(during, before);
        } else {
            EXPECT_EQ(during.size(), before.size() + 1);
            EXPECT_EQ(temporaryMode, 0600u);
        }
        ::unlink((world.file + ".tLv").c_str());
        WriteBytes(world.file, kOriginal);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, HostileWorldTest,
                         ::testing::Values(Variant{"Unnamed", true, true},
                                           Variant{"Named", false, true},
                                           Variant{"WithoutExchange", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What may lie at NAME.tLv before a test-mode conversion, and what becomes of it.
struct PlantedCase {
    const char* name;
    std::function<void(const World&, const std::string& output)> plant;
    const char* refusal;  // the reason it is refused, or nullptr when it is replaced as a name
};
void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class PlantedAtTestName : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedAtTestName, IsReplacedAsANameOrRefusedAndNeverWrittenThrough) {
    const PlantedCase& c = GetParam();
    World world;
    const std::string output = world.file + ".tLv";
    c.plant(world, output);
    struct stat source;
    ASSERT_EQ(::stat(world.file.c_str(), &source), 0);
    struct stat planted;
    ASSERT_EQ(::lstat(output.c_str(), &planted), 0);
    const Names before = world.dir.Names();

    const std::string error = ConvertUnderAttack(Variant{"", true, true}, true, world.file,
                                                 FileStep::SourceOpened, [] {});
    EXPECT_EQ(ReadBytes(world.victim), kSecret);
    EXPECT_EQ(ReadBytes(world.file), kOriginal);
    EXPECT_EQ(world.dir.Names(), before);
    struct stat now;
    ASSERT_EQ(::lstat(output.c_str(), &now), 0);
    if (c.refusal) {
        EXPECT_EQ(error, "Cannot create file " + output + " (" + c.refusal + ")");
        EXPECT_EQ(now.st_ino, planted.st_ino);
    } else {
        EXPECT_EQ(error, "");
        EXPECT_TRUE(S_ISREG(now.st_mode));
        EXPECT_EQ(ReadBytes(output), kConverted);
        // The copy is the runner's, whoever owned what lay there.
        EXPECT_EQ(now.st_uid, ::geteuid());
        EXPECT_EQ(now.st_mode & 07777, source.st_mode & 0777 & ~::umask(::umask(0)));
    }
}

void LinkToVictim(const World& world, const std::string& output) {
    ASSERT_EQ(::symlink(world.victim.c_str(), output.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedAtTestName,
    ::testing::Values(PlantedCase{"LinkToAnotherFile", LinkToVictim, nullptr},
                      PlantedCase{"DanglingLink",
                                  [](const World& world, const std::string& output) {
                                      ASSERT_EQ(::symlink((world.dir / "nowhere").c_str(),
                                                          output.c_str()),
                                                0);
                                  },
                                  nullptr},
                      PlantedCase{"Folder",
                                  [](const World&, const std::string& output) {
                                      ASSERT_EQ(::mkdir(output.c_str(), 0755), 0);
                                  },
                                  "not a regular file"},
                      PlantedCase{"Fifo",
                                  [](const World&, const std::string& output) {
                                      ASSERT_EQ(::mkfifo(output.c_str(), 0644), 0);
                                  },
                                  "not a regular file"},
                      PlantedCase{"ReadOnlyFile",
                                  [](const World&, const std::string& output) {
                                      WriteBytes(output, "old");
                                      ASSERT_EQ(::chmod(output.c_str(), 0444), 0);
                                  },
                                  "read-only"},
                      PlantedCase{"HardLinkToAnotherFile",
                                  [](const World& world, const std::string& output) {
                                      ASSERT_EQ(::link(world.victim.c_str(), output.c_str()), 0);
                                  },
                                  "it has several hard links, which replacing it would break"}),
    [](const auto& info) { return std::string(info.param.name); });

// The case that matters most: root converting in a shared folder, where anyone may plant
// names, runs into another user's link and another user's wide-open file.
TEST(AttacksAtTheTestName, ByAnotherUserInAStickySharedFolderAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    World world;
    ASSERT_EQ(::chmod(world.dir.Path().c_str(), 01777), 0);
    ASSERT_EQ(::chmod(world.file.c_str(), 0600), 0);
    const std::string output = world.file + ".tLv";
    for (const bool asLink : {true, false}) {
        SCOPED_TRACE(asLink ? "a link" : "a file open to all");
        ::unlink(output.c_str());
        if (asLink) {
            LinkToVictim(world, output);
        } else {
            WriteBytes(output, "");
            ASSERT_EQ(::chmod(output.c_str(), 0666), 0);
        }
        ASSERT_EQ(::lchown(output.c_str(), 4321, 4321), 0);

        EXPECT_EQ(ConvertUnderAttack(Variant{"", true, true}, true, world.file,
                                     FileStep::SourceOpened, [] {}),
                  "");
        EXPECT_EQ(ReadBytes(world.victim), kSecret);
        struct stat st;
        ASSERT_EQ(::lstat(output.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, 0u) << "the planted file's owner would read the private copy";
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

TEST(AttacksAtTheTestName, LinkPlantedAfterTheCheckIsReplacedAsAName) {
    World world;
    const std::string output = world.file + ".tLv";
    EXPECT_EQ(ConvertUnderAttack(Variant{"", true, true}, true, world.file, FileStep::OutputChecked,
                                 [&] { LinkToVictim(world, output); }),
              "");
    EXPECT_EQ(ReadBytes(world.victim), kSecret);
    EXPECT_EQ(ReadBytes(output), kConverted);
    EXPECT_FALSE(world.IsLink(output));
}

}  // namespace
}  // namespace tarvelin
