#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/FileOps.h"
#include "support/TempFolder.h"
#include "worker/ProcessingThread.h"
#include "worker/QueueDispatcher.h"

namespace tarvelin {
namespace {

using test::Exists;
using test::ReadBytes;
using test::TempFolder;

// Stands in for the window. Every call but TestMode arrives on the main thread, so plain members
// are enough; ThreadSanitizer checks that claim.
class FakeHost final : public ProcessingHost {
  public:
    std::vector<std::string> entries;
    std::atomic<bool> testMode{true};
    std::vector<std::string> statuses;
    std::vector<std::string> reports;
    int setToBeginCalls = 0;
    std::function<void(const std::string&)> onStatus;
    bool failSetToBegin = false;

    std::size_t FileCount() const override { return entries.size(); }
    std::string FileAt(std::size_t index) const override { return entries.at(index); }
    bool TestMode() const override { return testMode; }
    void ShowStatusText(const std::string& text) override {
        statuses.push_back(text);
        if (onStatus) onStatus(text);
    }
    void SetToBegin() override {
        ++setToBeginCalls;
        if (failSetToBegin) throw std::runtime_error("window gone");
    }
    void ReportFailures(const RunSummary& summary) override { reports.push_back(summary.Report()); }
};

class ProcessingThreadTest : public ::testing::Test {
  protected:
    ProcessingThreadTest() { SetMainThreadDispatcher(&dispatcher_); }
    ~ProcessingThreadTest() override { SetMainThreadDispatcher(nullptr); }

    // Starts a run as the Start command does and serves its calls until it has released itself.
    void Run(LineBreakStyle from = kUnix, LineBreakStyle to = kDos) {
        ProcessingThreadVar = new ProcessingThread(host_, from, to);
        const auto status = ProcessingThreadVar->Status();
        dispatcher_.ProcessUntil([&] { return status->finished.load(); });
    }
    // Three Unix files a, b, c in the folder, listed in that order.
    void ListThreeFiles() {
        for (const char* name : {"a", "b", "c"}) host_.entries.push_back(dir_.Write(name, "x\n"));
    }
    // Runs `act` on the main thread, and waits for it, when the `nth` file of the run (1 for the
    // first) has been opened; the files of a run may be opened on several threads.
    void WhenOpened(int nth, std::function<void()> act) {
        FileOps ops = ActiveFileOps();
        ops.step = [this, nth, act = std::move(act)](FileStep step) {
            if (step == FileStep::SourceOpened && ++opened_ == nth)
                CurrentMainThreadDispatcher().RunOnMainThread(act);
        };
        hostile_.emplace(ops);
    }
    void StopWhileConverting(int nth) {
        WhenOpened(nth, [] { ProcessingThreadVar->Terminate(); });
    }
    // Whether every temporary file is gone and each entry holds what one conversion, in test
    // mode or in place, made of it: "x\n" stays or becomes "x\r\n", never more.
    void ExpectEachFileConvertedAtMostOnce() const {
        for (const std::string& name : dir_.Names())
            EXPECT_EQ(name.find(".tarvelin-"), std::string::npos) << name;
        for (const std::string& entry : host_.entries) {
            SCOPED_TRACE(entry);
            const std::string now = ReadBytes(entry);
            EXPECT_TRUE(now == "x\n" || now == "x\r\n") << now;
            if (Converted(entry)) {
                EXPECT_EQ(now, "x\n");
                EXPECT_EQ(ReadBytes(entry + ".tLv"), "x\r\n");
            }
        }
    }
    std::atomic<int> opened_{0};
    std::optional<ScopedFileOps> hostile_;
    bool Converted(const std::string& entry) const { return Exists(entry + ".tLv"); }
    // The line an interrupted run in test mode ends with, where the stop takes effect depending on
    // how the system batches the files: as many done as have results, and the failed ones.
    std::string InterruptedLine(std::size_t failed = 0) const {
        const auto converted = static_cast<std::size_t>(
            std::count_if(host_.entries.begin(), host_.entries.end(),
                          [this](const std::string& entry) { return Converted(entry); }));
        std::string line = "Interrupted after " + std::to_string(converted + failed) + " of " +
                           std::to_string(host_.entries.size()) + " files";
        if (failed > 0)
            line += " - " + std::to_string(failed) + (failed == 1 ? " file" : " files") + " failed";
        if (converted > 0) line += " - results written beside each file as NAME.tLv";
        return line;
    }

    QueueDispatcher dispatcher_;
    TempFolder dir_;
    FakeHost host_;
};

TEST_F(ProcessingThreadTest, ConvertsEveryEntryAndShowsEachOne) {
    ListThreeFiles();
    Run();
    const auto& e = host_.entries;
    EXPECT_EQ(host_.statuses, (std::vector<std::string>{
                                  "Processing " + e[0], "Processing " + e[1], "Processing " + e[2],
                                  "Complete - results written beside each file as NAME.tLv"}));
    for (const auto& entry : e) EXPECT_EQ(ReadBytes(entry + ".tLv"), "x\r\n");
    EXPECT_EQ(ReadBytes(e[0]), "x\n");
    EXPECT_EQ(host_.setToBeginCalls, 1);
    EXPECT_TRUE(host_.reports.empty());
}

// Files in flight when the stop comes are given up or finished, but none is started after it:
// the files after the first stay as they were, and nothing is converted twice or left behind.
TEST_F(ProcessingThreadTest, StopDuringTheFirstOfThreeConvertsNoFileAfterIt) {
    ListThreeFiles();
    StopWhileConverting(1);
    Run();
    EXPECT_FALSE(Converted(host_.entries[1]));
    EXPECT_FALSE(Converted(host_.entries[2]));
    ExpectEachFileConvertedAtMostOnce();
    EXPECT_EQ(host_.statuses.back(), InterruptedLine());
    EXPECT_EQ(host_.statuses.size(), 2u);
    EXPECT_EQ(host_.setToBeginCalls, 1);
}

TEST_F(ProcessingThreadTest, StopDuringLastFileStillEndsInterrupted) {
    ListThreeFiles();
    StopWhileConverting(3);
    Run();
    ExpectEachFileConvertedAtMostOnce();
    EXPECT_EQ(host_.statuses.back(), InterruptedLine());
}

TEST_F(ProcessingThreadTest, EmptyListCompletesAtOnce) {
    Run();
    EXPECT_EQ(host_.statuses, std::vector<std::string>{"Complete"});
    EXPECT_EQ(host_.setToBeginCalls, 1);
}

TEST_F(ProcessingThreadTest, FailingFileInTheMiddleIsReportedAndTheRunGoesOn) {
    ListThreeFiles();
    const std::string missing = dir_ / "missing";
    host_.entries[1] = missing;
    Run();
    EXPECT_TRUE(Converted(host_.entries[0]));
    EXPECT_TRUE(Converted(host_.entries[2]));
    EXPECT_FALSE(Exists(missing + ".tLv"));
    EXPECT_EQ(host_.statuses.back(),
              "Complete - 1 of 3 files failed - results written beside each file as NAME.tLv");
    ASSERT_EQ(host_.reports.size(), 1u);
    // The text names the file already, and says why.
    EXPECT_NE(host_.reports[0].find("\nCannot open file " + missing + " ("), std::string::npos)
        << host_.reports[0];
    EXPECT_EQ(host_.setToBeginCalls, 1);
}

TEST_F(ProcessingThreadTest, FailuresOfAnInterruptedRunAreCounted) {
    host_.entries = {dir_ / "gone", dir_.Write("a", "x\n"), dir_.Write("b", "x\n")};
    // The line of the second file comes once the first is reported.
    host_.onStatus = [&](const std::string& text) {
        if (text == "Processing " + host_.entries[1]) ProcessingThreadVar->Terminate();
    };
    Run();
    EXPECT_EQ(host_.statuses.back(), InterruptedLine(1));
    EXPECT_EQ(host_.reports.size(), 1u);
}

TEST_F(ProcessingThreadTest, EntriesAppendedDuringTheRunAreNotConverted) {
    ListThreeFiles();
    const std::string dropped = dir_.Write("dropped", "x\n");
    host_.onStatus = [&](const std::string& text) {
        if (text == "Processing " + host_.entries[0]) host_.entries.push_back(dropped);
    };
    Run();
    EXPECT_EQ(host_.entries.size(), 4u);
    EXPECT_FALSE(Converted(dropped));
    EXPECT_TRUE(Converted(host_.entries[2]));
    EXPECT_EQ(host_.statuses.back(), "Complete - results written beside each file as NAME.tLv");
}

TEST_F(ProcessingThreadTest, SamePathTwiceIsConvertedTwice) {
    const std::string file = dir_.Write("twice", "one\ntwo\n");
    host_.entries = {file, file};
    host_.testMode = false;
    Run(kUnix, kDos);
    EXPECT_EQ(ReadBytes(file), "one\r\r\ntwo\r\r\n");
}

// Test mode stays live during a run: switched while the first file converts, it holds for
// every file not yet in place, and each file is still converted once.
TEST_F(ProcessingThreadTest, TestModeSwitchedDuringARunHoldsForTheFilesNotYetInPlace) {
    ListThreeFiles();
    WhenOpened(1, [this] { host_.testMode = false; });
    Run();
    ExpectEachFileConvertedAtMostOnce();
    EXPECT_FALSE(Converted(host_.entries[2]));
    EXPECT_EQ(ReadBytes(host_.entries[2]), "x\r\n");
    EXPECT_EQ(host_.statuses.back(), "Complete");
}

// The lines are drawn while the files convert: the error of one reaches the worker a file or
// two later, at the latest at the end, and the run still ends as one that stopped early.
TEST_F(ProcessingThreadTest, ErrorFromTheStatusLineStillEndsTheRunProperly) {
    ListThreeFiles();
    host_.onStatus = [](const std::string& text) {
        if (text.starts_with("Processing ")) throw std::runtime_error("status bar gone");
    };
    Run();
    EXPECT_TRUE(Converted(host_.entries[0]));
    // Counted as far as the worker had heard of the files when the error reached it.
    EXPECT_TRUE(host_.statuses.back().starts_with("Interrupted after ")) << host_.statuses.back();
    ASSERT_EQ(host_.reports.size(), 1u);
    EXPECT_NE(host_.reports[0].find("status bar gone"), std::string::npos);
    EXPECT_EQ(host_.setToBeginCalls, 1);
}

TEST_F(ProcessingThreadTest, ErrorFromSetToBeginStillReleasesTheWorker) {
    host_.failSetToBegin = true;
    Run();  // returns only once the worker has released itself
    EXPECT_EQ(host_.setToBeginCalls, 1);
}

TEST_F(ProcessingThreadTest, InvalidStyleFailsEveryFileWithoutTouchingIt) {
    ListThreeFiles();
    Run(-1, kDos);
    for (const auto& entry : host_.entries) {
        EXPECT_FALSE(Converted(entry));
        EXPECT_EQ(ReadBytes(entry), "x\n");
    }
    EXPECT_EQ(host_.statuses.back(), "Complete - 3 of 3 files failed");
}

}  // namespace
}  // namespace tarvelin
