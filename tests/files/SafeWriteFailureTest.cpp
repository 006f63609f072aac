/*
 * Makes the file calls behind ConvertFile fail one kind at a time and checks that neither the
 * source nor an earlier result suffers. Each case names a function that copies the real calls and
 * replaces one of them; a ScopedFileOps puts that copy in force for a single conversion. The last
 * test uses the same means to shorten writes, which must not count as a failure.
 */
#include <gtest/gtest.h>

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

struct FailureCase {
    const char* name;
    // A function instead of a ready set, so that each conversion gets fresh state, such as the
    // call counter of WriteFailsMidway.
    FileOps (*ops)();
    const char* error;  // the text the error starts with; the target path follows "file "
};

// The first call passes on at most 3 bytes and later ones report a full disk, so the error comes
// with the output partly written.
FileOps WriteFailsMidway() {
    FileOps ops = RealOps();
    ops.write = [calls = 0, write = ops.write](int fd, const void* buffer,
                                               std::size_t count) mutable -> ssize_t {
        if (calls++ == 0) return write(fd, buffer, std::min<std::size_t>(count, 3));
        errno = ENOSPC;
        return -1;
    };
    return ops;
}

// Reports no progress and no error: a loop that just retries the remainder would never end.
FileOps WriteAcceptsNothing() {
    FileOps ops = RealOps();
    ops.write = [](int, const void*, std::size_t) -> ssize_t { return 0; };
    return ops;
}

FileOps CloseFails() {
    FileOps ops = RealOps();
    ops.close = [close = ops.close](int fd) {
        // Really closes the descriptor, so that the simulated failure leaks none.
        close(fd);
        errno = EIO;
        return -1;
    };
    return ops;
}

FileOps RenameFails() {
    FileOps ops = RealOps();
    ops.rename = [](const char*, const char*) {
        // The code rename gives across file systems; nothing is moved.
        errno = EXDEV;
        return -1;
    };
    return ops;
}

class SafeWriteFailureTest : public ::testing::TestWithParam<FailureCase> {
  protected:
    TempFolder dir;
};

TEST_P(SafeWriteFailureTest, LeavesTargetIntactAndNoTemporaryFile) {
    const std::string a = dir / "a.txt";
    const std::string original = "first line\nsecond line\n";
    WriteBytes(a, original);
    // Gives test mode an older result to lose; the in-place run must leave it alone too.
    WriteBytes(a + ".tLv", "earlier result");
    const auto before = dir.Names();

    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "test mode" : "in place");
        const std::string output = testMode ? a + ".tLv" : a;
        std::string error;
        {
            // ops() runs before the override takes hold, so it copies the real calls. The block
            // ends the override before the next round asks for them again.
            ScopedFileOps failing(GetParam().ops());
            try {
                ConvertFile(a, kUnix, kDos, [&] { return testMode; });
            } catch (const Exception& e) {
                // Without an exception the text stays empty and fails the prefix check below.
                error = e.what();
            }
        }
        std::string expected = GetParam().error;
        // Only "Cannot create file " ends this way and gets the path appended; "Stream write
        // error" is compared as it stands.
        if (expected.ends_with("file ")) expected += output;
        EXPECT_TRUE(error.starts_with(expected)) << error;
        EXPECT_EQ(ReadBytes(a), original);
        EXPECT_EQ(ReadBytes(a + ".tLv"), "earlier result");
        EXPECT_EQ(dir.Names(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SafeWriteFailureTest,
    ::testing::Values(FailureCase{"WriteFailsMidway", WriteFailsMidway, "Stream write error"},
                      FailureCase{"WriteAcceptsNothing", WriteAcceptsNothing, "Stream write error"},
                      FailureCase{"CloseFails", CloseFails, "Stream write error"},
                      FailureCase{"RenameFails", RenameFails, "Cannot create file "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafeWriteTest, ShortWritesAreContinuedUntilEverythingIsWritten) {
    TempFolder dir;
    const std::string a = dir / "a.txt";
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\n";
    WriteBytes(a, text);
    FileOps ops = RealOps();
    ops.write = [write = ops.write](int fd, const void* buffer, std::size_t count) {
        // The text has 8890 bytes, so at 7 a call it takes at least 1270 calls.
        return write(fd, buffer, std::min<std::size_t>(count, 7));
    };
    {
        ScopedFileOps trickling(ops);
        ConvertFile(a, kUnix, kMacintosh, [] { return false; });
    }
    // One byte replaces one byte, so the length stays the same.
    std::replace(text.begin(), text.end(), '\n', '\r');
    EXPECT_EQ(ReadBytes(a), text);
}

}  // namespace
}  // namespace tarvelin
