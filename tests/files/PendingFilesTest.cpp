#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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

}  // namespace
}  // namespace tarvelin
