#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
using Names = std::vector<std::string>;

// The inode flags chattr sets. The temporary folder's file system may keep none, and some
// flags need root; such cases skip.

int FlagsOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    int flags = 0;
    EXPECT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0) << path;
    ::close(fd);
    return flags;
}

// 0, or the errno that kept `flags` from being added.
int AddFlags(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    int current = 0;
    int error = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &current) != 0) {
        error = errno;
    } else {
        current |= flags;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &current) != 0) error = errno;
    }
    ::close(fd);
    return error;
}

void ClearFlags(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    int none = 0;
    ::ioctl(fd, FS_IOC_SETFLAGS, &none);
    ::close(fd);
}

// Converts with every write counted; the error's text, or "" if none.
std::string Convert(const std::string& path, bool testMode, int& writes) {
    FileOps ops = ActiveFileOps();
    ops.write = [&, write = ops.write](int fd, const void* data, std::size_t size) {
        ++writes;
        return write(fd, data, size);
    };
    ScopedFileOps counting(ops);
    try {
        ConvertFile(path, kUnix, kDos, [&] { return testMode; });
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

TEST(InodeFlagsTest, NoDumpAndNoAccessTimeStayInPlace) {
    TempFolder dir;
    const std::string file = dir.Write("notes.txt", "one\n");
    const int kept = FS_NODUMP_FL | FS_NOATIME_FL;
    if (const int error = AddFlags(file, kept))
        GTEST_SKIP() << "cannot set inode flags here: " << std::strerror(error);
    int writes = 0;
    EXPECT_EQ(Convert(file, false, writes), "");
    EXPECT_EQ(ReadBytes(file), "one\r\n");
    EXPECT_EQ(FlagsOf(file) & kept, kept);
}

// An append-only file can be neither replaced nor renamed over: known before the conversion,
// it is refused then, whichever of the two names it is.
TEST(InodeFlagsTest, AppendOnlyTargetIsRefusedBeforeAnythingIsWritten) {
    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "append-only NAME.tLv in test mode" : "append-only file in place");
        TempFolder dir;
        const std::string file = dir.Write("notes.txt", "one\n");
        const std::string target = testMode ? dir.Write("notes.txt.tLv", "old\n") : file;
        if (const int error = AddFlags(target, FS_APPEND_FL))
            GTEST_SKIP() << "cannot make a file append-only here (needs root): "
                         << std::strerror(error);
        int writes = 0;
        const std::string error = Convert(file, testMode, writes);
        ClearFlags(target);
        EXPECT_EQ(error, "Cannot create file " + target + " (append-only)");
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(ReadBytes(file), "one\n");
        EXPECT_EQ(dir.Names().size(), testMode ? 2u : 1u);
    }
}

}  // namespace
}  // namespace tarvelin
