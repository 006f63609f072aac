#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Exceptions.h"
#include "engine/io/FileOps.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/PendingFiles.h"
#include "engine/io/SafeFile.h"
#include "support/TempFolder.h"

namespace tarvelin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// What a signal handler or the window's shut-down runs: the temporary file of a write in
// progress goes, and the write can no longer take the target's place. It ends every write in
// the process for good, so it runs in a child process of its own, which checks everything.
bool RemovedWhileAnOutputIsWritten() {
    TempFolder dir;
    const std::string path = dir / "a.txt";
    WriteBytes(path, "old content\n");
    FileOps ops = ActiveFileOps();
    ops.unnamedTemporaryFiles = false;  // so that there is a name to remove
    ScopedFileOps named(ops);
    TSourceFile source(path);
    TMemoryStream content;
    source.ReadAll(content);
    TSafeOutput output = TSafeOutput::Replacing(source);
    output.Write("new content\n", 12);

    RemovePendingTemporaryFiles();
    std::string error;
    try {
        output.Commit();
    } catch (const Exception& e) {
        error = e.what();
    }
    const bool refused = error == "Cannot create file " + path + " (the program is being ended)";
    const bool kept = ReadBytes(path) == "old content\n";
    const bool nothingElse = dir.Names() == std::vector<std::string>{"a.txt"};
    return refused && kept && nothingElse;
}

TEST(PendingFilesTest, RemovedTemporaryFileNeverTakesTheTargetsPlace) {
    // The folder goes before the child ends: exit() leaves no destructor to remove it.
    EXPECT_EXIT(std::exit(RemovedWhileAnOutputIsWritten() ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
}

// An owner that gives its output up once the program is ending leaves the name to the remover;
// a remover still waiting at an earlier entry must find that name when it comes, or it stays
// for good. Y's rename holds the remover at Y's entry while X, whose entry comes after, goes.
bool NothingLeftWhenAnOutputGoesBeforeTheRemoverComesToIt() {
    using namespace std::chrono_literals;
    TempFolder dir;
    for (const char* name : {"x.txt", "y.txt"}) WriteBytes(dir / name, "old\n");
    FileOps ops = ActiveFileOps();
    ops.unnamedTemporaryFiles = false;
    std::optional<TSafeOutput> x;
    std::thread remover;
    const auto rename = ops.rename;
    ops.rename = [&](int folder, const char* from, const char* to, bool exchange) {
        if (!remover.joinable()) {
            remover = std::thread(RemovePendingTemporaryFiles);
            std::this_thread::sleep_for(50ms);  // it gets to Y's entry and waits there
            x.reset();
        }
        return rename(folder, from, to, exchange);
    };
    ScopedFileOps hooked(ops);
    TMemoryStream content;
    TSourceFile ySource(dir / "y.txt");
    ySource.ReadAll(content);
    TSafeOutput y = TSafeOutput::Replacing(ySource);
    y.Write("new\n", 4);
    TSourceFile xSource(dir / "x.txt");
    xSource.ReadAll(content);
    x.emplace(TSafeOutput::Replacing(xSource));
    x->Write("new\n", 4);
    try {
        y.Commit();
    } catch (const Exception&) {
    }
    remover.join();
    return dir.Names() == std::vector<std::string>{"x.txt", "y.txt"} &&
           ReadBytes(dir / "x.txt") == "old\n";
}

TEST(PendingFilesTest, NothingLeftWhenAnOutputGoesBeforeTheRemoverComesToIt) {
    EXPECT_EXIT(std::exit(NothingLeftWhenAnOutputGoesBeforeTheRemoverComesToIt() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarvelin
