#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/FileOps.h"
#include "engine/io/OutputBatch.h"
#include "engine/io/SafeFile.h"
#include "support/TempFolder.h"

namespace tarvelin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using Names = std::vector<std::string>;

// The stages of a batch on their own: outputs in two folders, one of them out of the way
// before the first stage. Every flush is counted by what it flushed.
TEST(OutputStagesTest, EachOutputFlushedOnceEachFolderOnceAndOneFailedOutputLeftOut) {
    TempFolder dir;
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    const Names paths = {dir / "a.txt", dir / "b.txt", dir / "sub/c.txt", dir / "d.txt"};
    std::vector<TSafeOutput> outputs;
    for (const std::string& path : paths) {
        outputs.push_back(TSafeOutput::At(path));
        outputs.back().Write(path.data(), path.size());
    }
    std::vector<TSafeOutput*> list;
    list.reserve(outputs.size());
    for (TSafeOutput& output : outputs) list.push_back(&output);
    OutputList batch(list);
    batch.errors[1] = std::make_exception_ptr(std::runtime_error("failed before"));

    std::mutex mutex;
    std::map<std::string, int> flushed;  // "file" or the folder's path, by what it flushed
    const auto folderOf = [&](int fd) -> std::optional<std::string> {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return std::nullopt;
        for (const std::string& folder : {dir.Path(), dir / "sub"}) {
            struct stat there {};
            if (::stat(folder.c_str(), &there) == 0 && there.st_ino == st.st_ino) return folder;
        }
        return std::nullopt;
    };
    FileOps ops = ActiveFileOps();
    ops.sync = [&, sync = ops.sync](int fd) {
        const std::lock_guard lock(mutex);
        ++flushed[folderOf(fd).value_or("file")];
        return sync(fd);
    };
    {
        const ScopedFileOps counted(ops);
        FlushData(batch);
        EXPECT_EQ(flushed, (std::map<std::string, int>{{"file", 3}}));
        // Nothing has a name before it is placed.
        EXPECT_EQ(dir.Names(), (Names{"sub"}));
        PutInPlace(batch);
        flushed.clear();
        FlushNames(batch);
        EXPECT_EQ(flushed, (std::map<std::string, int>{{dir.Path(), 1}, {dir / "sub", 1}}));
    }
    for (const std::size_t i : {0u, 2u, 3u}) {
        EXPECT_FALSE(batch.errors[i]) << paths[i];
        EXPECT_EQ(ReadBytes(paths[i]), paths[i]);
    }
    outputs.clear();
    // The output that was out of the way leaves nothing behind.
    EXPECT_EQ(dir.Names(), (Names{"a.txt", "d.txt", "sub"}));
}

}  // namespace
}  // namespace tarvelin
