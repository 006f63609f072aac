// The walk of a tree in the process itself, where the test sets the limits it runs under.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/TreeWalk.h"
#include "support/TempFolder.h"

namespace tarvelin::cli {
namespace {

// Each folder on the way down stays open while the walk is below it: a tree deeper than the
// process may open files for fails with the system's own reason, not with a stand-in.
TEST(WalkTree, DeeperThanTheOpenFileLimitFailsForThatReason) {
    test::TempFolder dir;
    std::string path = dir / "tree";
    for (int depth = 0; depth < 64; ++depth) path += "/d";
    std::filesystem::create_directories(path);
    test::WriteBytes(path + "/f.txt", "a\n");

    // A limit that leaves the walk a few descriptors, below whatever else is open.
    std::set<int> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        open.insert(std::stoi(entry.path().filename().string()));
    int limit = 0;
    for (int free = 0; free < 4; ++limit) free += open.count(limit) == 0 ? 1 : 0;
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(limit);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<std::string> files, reasons;
    WalkTree(dir / "tree", false,
             {[&](const SourcePath& file) { files.push_back(file.path); },
              [&](const std::string&, const std::string& reason) { reasons.push_back(reason); }});
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_TRUE(files.empty());
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], std::strerror(EMFILE));
}

}  // namespace
}  // namespace tarvelin::cli
