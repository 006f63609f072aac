#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "engine/convert/ConvertFile.h"
#include "engine/io/Exceptions.h"
#include "engine/io/FileOps.h"
#include "support/TempFolder.h"

namespace tarvelin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// The real calls (those in force outside any ScopedFileOps, whatever the system), each of which
// a case below replaces with a failing one.
FileOps RealOps() { return ActiveFileOps(); }

// Fails a call the way the system's own would: errno, and on Windows the thread's last error,
// which is where the Windows layer takes its reasons from.
int Fail(int error) {
    errno = error;
#ifdef _WIN32
    ::SetLastError(static_cast<DWORD>(error));
#endif
    return -1;
}

// The reason the error texts carry for a call failed with Fail(error).
std::string ReasonFor(int error) {
    Fail(error);
    return LastSystemError();
}

struct FailureCase {
    const char* name;
    FileOps (*ops)();
    std::string error;  // "file " at the end stands for "file OUTPUT"; the reason follows
    int reason;         // 0: a reason of the program's own, not compared
};

FileOps ReadFails() {
    FileOps ops = RealOps();
    ops.read = [](int, void*, std::size_t, std::uint64_t) -> ssize_t { return Fail(EIO); };
    return ops;
}

FileOps WriteFailsMidway() {
    FileOps ops = RealOps();
    ops.write = [calls = 0, write = ops.write](int fd, const void* buffer,
                                               std::size_t count) mutable -> ssize_t {
        if (calls++ == 0) return write(fd, buffer, std::min<std::size_t>(count, 3));
        return Fail(ENOSPC);
    };
    return ops;
}

FileOps WriteAcceptsNothing() {
    FileOps ops = RealOps();
    ops.write = [](int, const void*, std::size_t) -> ssize_t { return 0; };
    return ops;
}

FileOps FlushFails() {
    FileOps ops = RealOps();
    ops.sync = [](int) { return Fail(EIO); };
    return ops;
}

FileOps CloseFails() {
    FileOps ops = RealOps();
    ops.close = [close = ops.close](int fd) {
        close(fd);
        return Fail(EIO);
    };
    return ops;
}

FileOps RenameFails() {
    FileOps ops = RealOps();
    ops.rename = [](int, const char*, const char*, bool) { return Fail(EXDEV); };
    return ops;
}

struct Temporary {
    const char* name;
    bool unnamed;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const Temporary& c, std::ostream* os) { *os << c.name; }

class SafeWriteFailureTest : public ::testing::TestWithParam<std::tuple<FailureCase, Temporary>> {
  protected:
    TempFolder dir;
};

TEST_P(SafeWriteFailureTest, LeavesTargetIntactAndNoTemporaryFile) {
    const auto& [failure, temporary] = GetParam();
    const std::string a = dir / "a.txt";
    const std::string original = "first line\nsecond line\n";
    WriteBytes(a, original);
    WriteBytes(a + ".tLv", "earlier result");
    const auto before = dir.Names();

    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "test mode" : "in place");
        const std::string output = testMode ? a + ".tLv" : a;
        std::string error;
        {
            FileOps ops = failure.ops();
            ops.unnamedTemporaryFiles = temporary.unnamed;
            ScopedFileOps failing(ops);
            try {
                ConvertFile(a, kUnix, kDos, [&] { return testMode; });
            } catch (const Exception& e) {
                error = e.what();
            }
        }
        std::string expected = failure.error;
        if (expected.ends_with("file ")) expected += output;
        if (failure.reason != 0) expected += " (" + ReasonFor(failure.reason) + ")";
        EXPECT_TRUE(error.starts_with(expected)) << error;
        EXPECT_EQ(ReadBytes(a), original);
        EXPECT_EQ(ReadBytes(a + ".tLv"), "earlier result");
        EXPECT_EQ(dir.Names(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SafeWriteFailureTest,
    ::testing::Combine(
        ::testing::Values(
            FailureCase{"ReadFails", ReadFails, "Stream read error", EIO},
            FailureCase{"WriteFailsMidway", WriteFailsMidway, "Stream write error", ENOSPC},
            FailureCase{"WriteAcceptsNothing", WriteAcceptsNothing, "Stream write error (", 0},
            FailureCase{"FlushFails", FlushFails, "Stream write error", EIO},
            FailureCase{"CloseFails", CloseFails, "Stream write error", EIO},
            FailureCase{"RenameFails", RenameFails, "Cannot create file ", EXDEV}),
        ::testing::Values(Temporary{"Unnamed", true}, Temporary{"Named", false})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

TEST(SafeWriteTest, ShortWritesAreContinuedUntilEverythingIsWritten) {
    TempFolder dir;
    const std::string a = dir / "a.txt";
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\n";
    WriteBytes(a, text);
    FileOps ops = RealOps();
    ops.write = [write = ops.write](int fd, const void* buffer, std::size_t count) {
        return write(fd, buffer, std::min<std::size_t>(count, 7));
    };
    {
        ScopedFileOps trickling(ops);
        ConvertFile(a, kUnix, kMacintosh, [] { return false; });
    }
    std::replace(text.begin(), text.end(), '\n', '\r');
    EXPECT_EQ(ReadBytes(a), text);
}

// What a power cut must find: the bytes on the disk before the name points at them, and the
// new name on the disk before the run reports success.
TEST(SafeWriteTest, OutputIsFlushedBeforeItTakesTheNameAndTheFolderAfter) {
    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "test mode" : "in place");
        TempFolder dir;
        const std::string a = dir.Write("a.txt", "one\n");
        std::vector<std::string> calls;
        int outputFd = -1;
        FileOps ops = RealOps();
        ops.write = [&, write = ops.write](int fd, const void* buffer, std::size_t count) {
            outputFd = fd;
            calls.push_back("write");
            return write(fd, buffer, count);
        };
        ops.sync = [&, sync = ops.sync](int fd) {
            calls.push_back(fd == outputFd ? "flush output" : "flush other");
            return sync(fd);
        };
        ops.rename = [&, rename = ops.rename](int folder, const char* from, const char* to,
                                              bool exchange) {
            calls.push_back("name");
            return rename(folder, from, to, exchange);
        };
#ifndef _WIN32
        // A new file whose name is free is linked there at once.
        ops.link = [&, link = ops.link](int fd, int folder, const char* name) {
            if (fd == outputFd && std::string(name) == "a.txt.tLv") calls.push_back("name");
            return link(fd, folder, name);
        };
#endif
        {
            ScopedFileOps recording(ops);
            ConvertFile(a, kUnix, kDos, [&] { return testMode; });
        }
#ifdef _WIN32
        // Windows has no flush of a folder: the move itself writes through.
        EXPECT_EQ(calls, (std::vector<std::string>{"write", "flush output", "name"}));
#else
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"write", "flush output", "name", "flush other"}));
#endif
    }
}

#ifndef _WIN32
TEST(SafeWriteTest, FolderFlushThatFailsIsReportedThoughTheFileWasReplaced) {
    TempFolder dir;
    const std::string a = dir.Write("a.txt", "one\n");
    FileOps ops = RealOps();
    bool renamed = false;
    ops.rename = [&, rename = ops.rename](int folder, const char* from, const char* to,
                                          bool exchange) {
        renamed = true;
        return rename(folder, from, to, exchange);
    };
    ops.sync = [&, sync = ops.sync](int fd) { return renamed ? Fail(EIO) : sync(fd); };
    std::string error;
    {
        ScopedFileOps failing(ops);
        try {
            ConvertFile(a, kUnix, kDos, [] { return false; });
        } catch (const Exception& e) {
            error = e.what();
        }
    }
    // The rename may not survive a power cut: that is not a success, but the file already
    // holds the new content, which a retry would convert a second time.
    EXPECT_EQ(error,
              "Stream write error (the file was replaced, but the change may not survive a power "
              "cut: " +
                  ReasonFor(EIO) + ")");
    EXPECT_EQ(ReadBytes(a), "one\r\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"});
}
#endif

}  // namespace
}  // namespace tarvelin
