#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/convert/FileBatch.h"
#include "engine/convert/ParallelConvert.h"
#include "engine/io/Exceptions.h"
#include "engine/io/FileOps.h"
#include "engine/io/OpenFileLimit.h"
#include "support/TempFolder.h"

namespace tarvelin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;

// Many files in flight on several threads, in batches of three, so that every run below spans
// several batches and every batch several threads.
const BatchOptions kSmallBatches{.threads = 4, .filesPerFlush = 3, .stop = {}};

// What each file came to, in the order reported: "converted", "skipped" or the error's text.
struct BatchResult {
    std::vector<std::string> outcomes;
    bool inOrder = true;  // every index reported once, in increasing order
};

BatchResult Convert(const std::vector<std::string>& files, bool testMode,
                    const BatchOptions& batch = kSmallBatches, const ConvertOptions& options = {}) {
    BatchResult result;
    ConvertFiles(
        files, kUnix, kDos, testMode, options,
        [&](std::size_t index, const FileOutcome& outcome) {
            result.inOrder = result.inOrder && index == result.outcomes.size();
            if (!outcome.error) {
                result.outcomes.push_back(outcome.converted ? "converted" : "skipped");
                return;
            }
            try {
                std::rethrow_exception(outcome.error);
            } catch (const std::exception& e) {
                result.outcomes.push_back(e.what());
            }
        },
        batch);
    return result;
}

std::string Text(std::size_t i) { return "file " + std::to_string(i) + "\nsecond line\n"; }
std::string Converted(std::size_t i) { return "file " + std::to_string(i) + "\r\nsecond line\r\n"; }
std::string Name(std::size_t i) { return "f" + std::to_string(100 + i) + ".txt"; }

// Names in the folder that are neither files of the test nor their results.
Names Leftovers(const TempFolder& dir) {
    Names left;
    for (const std::string& name : dir.Names())
        if (name.find(".tarvelin-") != std::string::npos) left.push_back(name);
    return left;
}

struct Mode {
    const char* name;
    bool testMode;
    bool unnamed;  // temporary files without a name
};
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

class FileBatchTest : public ::testing::TestWithParam<Mode> {
  protected:
    void SetUp() override {
        FileOps ops = ActiveFileOps();
        ops.unnamedTemporaryFiles = GetParam().unnamed;
        temporaries_.emplace(ops);
    }
    void TearDown() override { temporaries_.reset(); }
    std::string Result(const std::string& path) const {
        return ReadBytes(GetParam().testMode ? path + ".tLv" : path);
    }
    TempFolder dir;

  private:
    std::optional<ScopedFileOps> temporaries_;
};

TEST_P(FileBatchTest, EveryFileIsConvertedAndReportedInTheOrderGiven) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < 40; ++i) files.push_back(dir.Write(Name(i), Text(i)));
    const BatchResult r = Convert(files, GetParam().testMode);
    EXPECT_TRUE(r.inOrder);
    EXPECT_EQ(r.outcomes, Names(files.size(), "converted"));
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Result(files[i]), Converted(i)) << i;
    EXPECT_EQ(Leftovers(dir), Names{});
}

// The cases of one mode only, with and without temporary files that have no name.
class InPlaceBatchTest : public FileBatchTest {};
class TestModeBatchTest : public FileBatchTest {};

// The second time a file comes, whatever name leads to it, it is read as the first time left
// it: in place LF becomes CR LF, and that LF again CR LF.
TEST_P(InPlaceBatchTest, AFileListedTwiceIsConvertedTwiceInOrderUnderAnyName) {
    const std::string a = dir.Write("a.txt", "x\n");
    ASSERT_EQ(::symlink("a.txt", (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("../a.txt", (dir / "sub/up").c_str()), 0);
    const std::string others[] = {dir.Write("b.txt", "y\n"), dir.Write("c.txt", "z\n")};
    for (const std::string& second :
         {a, dir / "./a.txt", dir / "link", dir / "sub/up", dir / "sub/../a.txt"}) {
        SCOPED_TRACE(second);
        WriteBytes(a, "x\n");
        for (const std::string& other : others) WriteBytes(other, "y\n");
        const BatchResult r = Convert({a, others[0], second, others[1]}, false);
        EXPECT_TRUE(r.inOrder);
        EXPECT_EQ(r.outcomes, Names(4, "converted"));
        EXPECT_EQ(ReadBytes(a), "x\r\r\n");
        EXPECT_EQ(ReadBytes(others[0]), "y\r\n");
    }
    EXPECT_EQ(Leftovers(dir), Names{});
}

// A backup that a file's replacement makes is a later file of the run once it is made: that one
// is read as the replacement left it, and its own backup holds the first file's old content.
TEST_P(InPlaceBatchTest, ABackupListedAsALaterFileIsReadOnceMade) {
    const std::string a = dir.Write("a.txt", "x\n");
    const std::string b = dir.Write("b.txt", "y\n");
    ConvertOptions backups;
    backups.backupSuffix = "~";
    const BatchResult r = Convert({a, b, a + "~"}, false, kSmallBatches, backups);
    EXPECT_TRUE(r.inOrder);
    EXPECT_EQ(r.outcomes, Names(3, "converted"));
    EXPECT_EQ(ReadBytes(a), "x\r\n");
    EXPECT_EQ(ReadBytes(a + "~"), "x\r\n");
    EXPECT_EQ(ReadBytes(a + "~~"), "x\n");
    EXPECT_EQ(ReadBytes(b + "~"), "y\n");
    EXPECT_EQ(Leftovers(dir), Names{});
}

// A result named as a later file is that file: it is read once it has been written.
TEST_P(TestModeBatchTest, AResultListedAsALaterFileIsReadOnceWritten) {
    const std::string a = dir.Write("a.txt", "x\n");
    const std::string b = dir.Write("b.txt", "y\n");
    const BatchResult r = Convert({a, b, a + ".tLv", a + ".tLv.tLv"}, true);
    EXPECT_EQ(r.outcomes, Names(4, "converted"));
    EXPECT_EQ(ReadBytes(a + ".tLv"), "x\r\n");
    EXPECT_EQ(ReadBytes(a + ".tLv.tLv"), "x\r\r\n");
    EXPECT_EQ(ReadBytes(a + ".tLv.tLv.tLv"), "x\r\r\r\n");
    EXPECT_EQ(ReadBytes(a), "x\n");
}

TEST_P(FileBatchTest, FailuresInTheMiddleOfABatchLeaveTheOthersConverted) {
    const bool testMode = GetParam().testMode;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < 9; ++i) files.push_back(dir.Write(Name(i), Text(i)));
    files[1] = dir / "missing.txt";
    // A folder where a file was, or in test mode where its result must go.
    ASSERT_EQ(testMode ? ::mkdir((files[4] + ".tLv").c_str(), 0755)
                       : (::unlink(files[4].c_str()), ::mkdir(files[4].c_str(), 0755)),
              0);
    // Another program appends to file 2 while it is converted: it is left as that one left it.
    FileOps ops = ActiveFileOps();
    std::once_flag appended;
    ops.step = [&](FileStep step) {
        if (step != FileStep::OutputComplete) return;
        std::call_once(appended, [&] {
            const int fd = ::open(files[2].c_str(), O_WRONLY | O_APPEND);
            (void)!::write(fd, "more\n", 5);
            ::close(fd);
        });
    };
    BatchResult r;
    {
        ScopedFileOps hostile(ops);
        r = Convert(files, testMode);
    }
    EXPECT_TRUE(r.inOrder);
    ASSERT_EQ(r.outcomes.size(), files.size());
    EXPECT_EQ(r.outcomes[1], "Cannot open file " + files[1] + " (No such file or directory)");
    if (testMode) {
        // The source was only read: the append came after, and the copy is of what was read.
        EXPECT_EQ(r.outcomes[2], "converted");
        EXPECT_EQ(r.outcomes[4], "Cannot create file " + files[4] + ".tLv (not a regular file)");
    } else {
        EXPECT_EQ(r.outcomes[2],
                  "Cannot create file " + files[2] + " (" + kChangedWhileConverted + ")");
        EXPECT_EQ(ReadBytes(files[2]), Text(2) + "more\n");
        EXPECT_EQ(r.outcomes[4], "Cannot open file " + files[4] + " (not a regular file)");
    }
    for (const std::size_t i : {0, 3, 5, 6, 7, 8}) {
        EXPECT_EQ(r.outcomes[i], "converted") << i;
        EXPECT_EQ(Result(files[i]), Converted(i)) << i;
    }
    EXPECT_EQ(Leftovers(dir), Names{});
}

// A stop asked for while files are in flight ends the run before the next batch takes its
// names: nothing is converted that was not reported, in batches and one by one alike.
TEST_P(FileBatchTest, AStopLeavesEveryFileNotReportedAsItWas) {
    const bool testMode = GetParam().testMode;
    for (const BatchOptions& options :
         {kSmallBatches, BatchOptions{.threads = 0, .filesPerFlush = 1, .stop = {}}}) {
        SCOPED_TRACE(options.threads);
        std::vector<std::string> files;
        for (std::size_t i = 0; i < 40; ++i) files.push_back(dir.Write(Name(i), Text(i)));
        bool stop = false;
        BatchOptions stopping = options;
        stopping.stop = [&stop] { return stop; };
        std::size_t reported = 0;
        ConvertFiles(
            files, kUnix, kDos, testMode, {},
            [&](std::size_t index, const FileOutcome& outcome) {
                EXPECT_EQ(index, reported);
                EXPECT_TRUE(outcome.converted);
                ++reported;
                if (index == 4) stop = true;
            },
            stopping);
        EXPECT_GE(reported, 5u);
        EXPECT_LT(reported, files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(i);
            if (i < reported) {
                EXPECT_EQ(Result(files[i]), Converted(i));
            } else if (testMode) {
                EXPECT_FALSE(test::Exists(files[i] + ".tLv"));
            } else {
                EXPECT_EQ(ReadBytes(files[i]), Text(i));
            }
            ::unlink(files[i].c_str());
            ::unlink((files[i] + ".tLv").c_str());
        }
        EXPECT_EQ(Leftovers(dir), Names{});
    }
}

// A large file is converted alone, on threads of its own, between the batches around it.
TEST_P(FileBatchTest, LargeFilesAmongSmallOnesKeepTheirPlace) {
    const fast::ParallelLimits saved = fast::GetParallelLimits();
    fast::SetParallelLimits({64 << 10, 0, 3});
    std::vector<std::string> files;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < 12; ++i) {
        const bool large = i % 4 == 1;
        std::string text, converted;
        for (std::size_t line = 0; line < (large ? 20000 : 2); ++line) {
            text += Text(i);
            converted += Converted(i);
        }
        files.push_back(dir.Write(Name(i), text));
        expected.push_back(converted);
    }
    files.push_back(files[1]);  // a large one twice
    const BatchResult r = Convert(files, GetParam().testMode);
    fast::SetParallelLimits(saved);
    EXPECT_TRUE(r.inOrder);
    EXPECT_EQ(r.outcomes, Names(files.size(), "converted"));
    if (!GetParam().testMode) {
        std::string twice;
        for (const char c : expected[1])
            twice += c == '\n' ? std::string("\r\n") : std::string(1, c);
        expected[1] = twice;
    }
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(Result(files[i]), expected[i]) << i;
    EXPECT_EQ(Leftovers(dir), Names{});
}

// Whoever takes the reports may stop the run: what is not in place stays as it was, and no
// temporary file is left behind.
TEST_P(FileBatchTest, AnErrorFromTheReportEndsTheRunCleanly) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < 30; ++i) files.push_back(dir.Write(Name(i), Text(i)));
    std::size_t reported = 0;
    EXPECT_THROW(ConvertFiles(
                     files, kUnix, kDos, GetParam().testMode, {},
                     [&](std::size_t, const FileOutcome&) {
                         if (++reported == 5) throw std::runtime_error("enough");
                     },
                     kSmallBatches),
                 std::runtime_error);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string now =
            GetParam().testMode
                ? (test::Exists(files[i] + ".tLv") ? ReadBytes(files[i] + ".tLv") : Text(i))
                : ReadBytes(files[i]);
        EXPECT_TRUE(now == Text(i) || now == Converted(i)) << i;
        if (i < 5) {
            EXPECT_EQ(now, Converted(i)) << i;
        }
    }
    EXPECT_EQ(Leftovers(dir), Names{});
}

const Mode kInPlace[] = {{"InPlaceUnnamed", false, true}, {"InPlaceNamed", false, false}};
const Mode kTestMode[] = {{"TestModeUnnamed", true, true}, {"TestModeNamed", true, false}};
const auto kModeName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Modes, FileBatchTest,
                         ::testing::Values(kInPlace[0], kInPlace[1], kTestMode[0], kTestMode[1]),
                         kModeName);
INSTANTIATE_TEST_SUITE_P(Modes, InPlaceBatchTest, ::testing::ValuesIn(kInPlace), kModeName);
INSTANTIATE_TEST_SUITE_P(Modes, TestModeBatchTest, ::testing::ValuesIn(kTestMode), kModeName);

// What a power cut must find, file by file in a batch: its data on the disk before its name
// points at it, and its name on the disk before it is reported done. The calls that write,
// flush and name are logged in the order they happen, whatever thread makes them. Only each
// file's and each folder's own flush count: a flush of the whole file system succeeds without
// flushing anything on FUSE file systems.
class FlushOrderTest : public ::testing::TestWithParam<bool> {};

TEST_P(FlushOrderTest, EachOutputIsFlushedBeforeItIsNamedAndItsNameBeforeItIsReported) {
    const bool testMode = GetParam();
    TempFolder dir;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < 20; ++i) files.push_back(dir.Write(Name(i), Text(i)));

    struct Event {
        char kind;  // 'w' write, 'f' flush, 'n' name, 'r' report
        int fd = -1;
        std::string name;  // the name given ('n'), or the file reported ('r')
        std::string from;  // the temporary name a rename starts from
        ino_t inode = 0;   // of the file flushed ('f'), or of the folder a name was given in
    };
    const auto inodeOf = [](int fd) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
    };
    std::mutex mutex;
    std::vector<Event> log;
    const auto note = [&](Event event) {
        const std::lock_guard lock(mutex);
        log.push_back(std::move(event));
    };
    FileOps ops = ActiveFileOps();
    ops.write = [&, write = ops.write](int fd, const void* data, std::size_t size) {
        note({'w', fd, "", "", 0});
        return write(fd, data, size);
    };
    ops.sync = [&, sync = ops.sync](int fd) {
        note({'f', fd, "", "", inodeOf(fd)});
        return sync(fd);
    };
    ops.link = [&, link = ops.link](int fd, int folder, const char* name) {
        const int result = link(fd, folder, name);
        if (result == 0) note({'n', fd, name, "", inodeOf(folder)});
        return result;
    };
    ops.rename = [&, rename = ops.rename](int folder, const char* from, const char* to,
                                          bool exchange) {
        const int result = rename(folder, from, to, exchange);
        if (result == 0) note({'n', -1, to, from, inodeOf(folder)});
        return result;
    };
    {
        ScopedFileOps logged(ops);
        ConvertFiles(
            files, kUnix, kDos, testMode, {},
            [&](std::size_t i, const FileOutcome& outcome) {
                EXPECT_TRUE(outcome.converted && !outcome.error) << i;
                note({'r', -1, files[i], "", 0});
            },
            kSmallBatches);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const std::string target = Name(i) + (testMode ? ".tLv" : "");
        // The naming that made the result visible under its own name, and the output behind it.
        std::size_t named = log.size();
        for (std::size_t e = 0; e < log.size(); ++e)
            if (log[e].kind == 'n' && log[e].name == target) named = e;
        ASSERT_LT(named, log.size());
        // The output's descriptor is closed once it is linked, and may be another output's
        // by the time of a rename: its writes count only until the link.
        std::size_t linked = named;
        for (std::size_t e = named; log[linked].fd < 0 && e-- > 0;)
            if (log[e].kind == 'n' && log[e].name == log[named].from) linked = e;
        const int fd = log[linked].fd;
        ASSERT_GE(fd, 0);
        std::size_t written = 0;
        for (std::size_t e = 0; e < linked; ++e)
            if (log[e].kind == 'w' && log[e].fd == fd) written = e;
        std::size_t reported = log.size();
        for (std::size_t e = named; e < log.size(); ++e)
            if (log[e].kind == 'r' && log[e].name == files[i]) reported = e;
        ASSERT_LT(reported, log.size());
        const auto flushedBetween = [&](std::size_t after, std::size_t before, auto flushed) {
            for (std::size_t e = after + 1; e < before; ++e)
                if (log[e].kind == 'f' && flushed(log[e])) return true;
            return false;
        };
        EXPECT_TRUE(flushedBetween(written, linked, [&](const Event& e) { return e.fd == fd; }))
            << "named before it was flushed";
        // Through any descriptor of that folder.
        EXPECT_TRUE(flushedBetween(named, reported, [&](const Event& e) {
            return e.inode == log[named].inode;
        })) << "reported before its name was flushed";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FlushOrderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TestMode" : "InPlace"; });

// The disk refuses some flushes: each file whose own flush fails is reported with the system's
// reason and keeps its old content; the others of the same batches are converted.
TEST(FileBatchFlushTest, AFailedFlushFailsThatFileAlone) {
    TempFolder dir;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < 10; ++i) files.push_back(dir.Write(Name(i), Text(i)));
    struct Case {
        const char* name;
        bool (*fails)(std::size_t file);
    };
    for (const Case& c : {Case{"none", [](std::size_t) { return false; }},
                          Case{"every third", [](std::size_t i) { return i % 3 == 0; }},
                          Case{"all", [](std::size_t) { return true; }}}) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < files.size(); ++i) WriteBytes(files[i], Text(i));
        std::mutex mutex;
        std::unordered_map<int, std::size_t> outputs;  // descriptor: file, from its first write
        FileOps ops = ActiveFileOps();
        ops.write = [&, write = ops.write](int fd, const void* data, std::size_t size) {
            const std::lock_guard lock(mutex);
            // Each file writes its own first line, which tells which file the output is for.
            const std::string text(static_cast<const char*>(data), size);
            for (std::size_t i = 0; i < files.size(); ++i)
                if (text.starts_with("file " + std::to_string(i) + "\r")) outputs[fd] = i;
            return write(fd, data, size);
        };
        ops.sync = [&, sync = ops.sync](int fd) {
            {
                const std::lock_guard lock(mutex);
                const auto output = outputs.find(fd);
                if (output != outputs.end() && c.fails(output->second)) {
                    outputs.erase(output);
                    return errno = EIO, -1;
                }
                outputs.erase(fd);
            }
            return sync(fd);
        };
        BatchResult r;
        {
            ScopedFileOps failing(ops);
            r = Convert(files, false);
        }
        EXPECT_TRUE(r.inOrder);
        ASSERT_EQ(r.outcomes.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(r.outcomes[i],
                      c.fails(i) ? "Stream write error (Input/output error)" : "converted")
                << i;
            EXPECT_EQ(ReadBytes(files[i]), c.fails(i) ? Text(i) : Converted(i)) << i;
        }
        EXPECT_EQ(Leftovers(dir), Names{});
    }
}

// The usual soft limit of 1024 open files would cut batches to a few dozen files, each paying a
// flush: the programs raise it once, in main, and what they start gets the user's limit back.
// Building batch options raises nothing. The raise is once per process, so a child runs it.
int OpenFileLimitRaisedOnlyByItsCall() {
    rlimit low{};
    ::getrlimit(RLIMIT_NOFILE, &low);
    low.rlim_cur = 1024;
    if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return 1;
    const auto soft = [] {
        rlimit now{};
        ::getrlimit(RLIMIT_NOFILE, &now);
        return now.rlim_cur;
    };
    const std::size_t before = FastBatchOptions().filesPerFlush;
    if (soft() != 1024 || before >= 256) return 2;  // a side effect of the options
    RaiseOpenFileLimit();
    if (soft() <= 1024 || FastBatchOptions().filesPerFlush < 256) return 3;
    RestoreOpenFileLimit();  // as in a child process before its exec
    return soft() == 1024 ? 0 : 4;
}

TEST(OpenFileLimitTest, RaisedOnceForLargeBatchesAndPutBackForProgramsStarted) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 8192)
        GTEST_SKIP() << "the hard limit on open files is too low to raise the soft one";
    EXPECT_EXIT(std::exit(OpenFileLimitRaisedOnlyByItsCall()), ::testing::ExitedWithCode(0), "");
}

// The size of the process's table of descriptors, as the kernel reports it.
std::size_t DescriptorTableSize() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("FDSize:", 0) == 0) return std::stoul(line.substr(7));
    return 0;
}

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// The room is made in the table at once, without a descriptor left open, and never beyond what
// the process may open.
TEST(OpenFileLimitTest, RoomForDescriptorsIsMadeWithoutKeepingAnyOpen) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const std::size_t before = DescriptorTableSize();
    if (before == 0) GTEST_SKIP() << "no descriptor table size in /proc";
    const std::size_t wanted = std::min<std::size_t>(4 * before, limit.rlim_cur);
    if (wanted <= before) GTEST_SKIP() << "the soft limit leaves no room to grow the table";
    const std::size_t open = OpenDescriptors();
    ReserveDescriptors(wanted);
    EXPECT_GE(DescriptorTableSize(), wanted);
    EXPECT_EQ(OpenDescriptors(), open);
    ReserveDescriptors(static_cast<std::size_t>(limit.rlim_cur) + 1000);
    EXPECT_EQ(OpenDescriptors(), open);
}

// A hard limit of a few dozen open files leaves no room for files in flight: every file is
// still converted, one after another. The hard limit cannot be raised again, so a child runs it.
bool EveryFileConvertedUnderALowHardLimitOnOpenFiles() {
    const rlimit low{40, 40};
    if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return false;
    const BatchOptions options = FastBatchOptions();
    TempFolder dir;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < 200; ++i) files.push_back(dir.Write(Name(i), Text(i)));
    const BatchResult r = Convert(files, false, options);
    bool converted = r.outcomes == Names(files.size(), "converted");
    for (std::size_t i = 0; i < files.size(); ++i)
        converted = converted && ReadBytes(files[i]) == Converted(i);
    return options.threads == 0 && converted;
}

TEST(FastBatchOptionsTest, ALowHardLimitOnOpenFilesConvertsOneFileAfterAnother) {
    EXPECT_EXIT(std::exit(EveryFileConvertedUnderALowHardLimitOnOpenFiles() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarvelin
