#include "FileBatch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "ParallelConvert.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/OutputBatch.h"
#include "engine/io/SafeFile.h"

namespace tarvelin {

namespace {

// A file and its output once they are done with. Closing a replaced file frees its old blocks,
// which on some disks waits for the device, so that is left to a thread of its own.
struct Finished {
    std::optional<TSourceFile> source;
    std::optional<TSafeOutput> output;  // declared last, so it goes first
};

class Releaser {
  public:
    Releaser() {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // Without a thread of its own, everything is released where it is handed over.
        }
    }
    ~Releaser() {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        handed_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

    // Waits while two earlier hand-overs are still being released, which bounds the files
    // kept open.
    void Release(std::vector<Finished> finished) {
        if (!thread_.joinable()) return;
        {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return queue_.size() + releasing_ < 2; });
            queue_.push_back(std::move(finished));
        }
        handed_.notify_one();
    }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            handed_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::vector<std::vector<Finished>> taken = std::exchange(queue_, {});
            releasing_ = taken.size();
            lock.unlock();
            taken.clear();
            lock.lock();
            releasing_ = 0;
            released_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable handed_;
    std::condition_variable released_;
    std::vector<std::vector<Finished>> queue_;
    std::size_t releasing_ = 0;
    bool ending_ = false;
    std::thread thread_;
};

// One file of the batch, from the moment it is opened until it is reported.
struct Job {
    std::optional<TSourceFile> source;
    std::optional<TSafeOutput> output;
    std::exception_ptr error;
    NameInFolder target;   // the name its output will take, while it is not in place
    bool large = false;    // opened, and converted later on the caller's thread
    bool skipped = false;  // not text
    bool finished = false;
};

// The files are opened one after another, in order, by whichever worker is free: each one
// checks the names on the way to its file against the names that earlier, not yet committed
// outputs will take, and where it meets one it waits until those are in place. Then it reads,
// converts and writes its file while the next worker opens the next one. The caller's thread
// takes the finished outputs in order, commits them in batches and reports them.
class BatchRun {
  public:
    BatchRun(const std::vector<std::string>& files, LineBreakStyle fromIndex,
             LineBreakStyle toIndex, bool testMode, const ConvertOptions& options,
             const OutcomeSink& done, const BatchOptions& batch)
        : files_(files),
          fromIndex_(fromIndex),
          toIndex_(toIndex),
          testMode_(testMode),
          options_(options),
          done_(done),
          perFlush_(std::max<std::size_t>(batch.filesPerFlush, 1)),
          // One batch is committed while the workers finish the next.
          inFlight_(2 * perFlush_),
          jobs_(files.size()) {
        try {
            for (unsigned t = 0; t < batch.threads; ++t) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            if (workers_.empty()) throw;
        }
    }

    ~BatchRun() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    void Run() {
        while (committed_ < jobs_.size()) {
            const std::size_t end = WaitForBatch();
            if (jobs_[committed_].large) {
                ConvertLarge(jobs_[committed_]);
                Commit(committed_ + 1);
            } else {
                Commit(end);
            }
        }
    }

  private:
    void Work() {
        TMemoryStream input;  // reused from file to file
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] {
                    return stop_ || next_ >= jobs_.size() ||
                           (!opening_ && next_ < committed_ + inFlight_);
                });
                if (stop_ || next_ >= jobs_.size()) return;
                i = next_;
                opening_ = true;
            }
            const bool opened = Open(i);
            {
                const std::lock_guard lock(mutex_);
                opening_ = false;
                if (opened) ++next_;
            }
            changed_.notify_all();
            if (!opened) return;
            Job& job = jobs_[i];
            if (!job.large && !job.error) Convert(job, input, 1);
            {
                const std::lock_guard lock(mutex_);
                job.finished = true;
            }
            changed_.notify_all();
        }
    }

    // Opens file i unless the batch is stopping; false then.
    bool Open(std::size_t i) {
        Job& job = jobs_[i];
        const BusyName busy = [this](const NameInFolder& name) {
            const std::lock_guard lock(mutex_);
            return busy_.contains(name);
        };
        for (;;) {
            try {
                job.source = TSourceFile::OpenUnlessBusy(files_[i], busy);
            } catch (...) {
                job.error = std::current_exception();
                return true;
            }
            std::unique_lock lock(mutex_);
            if (job.source) {
                job.target = testMode_ ? job.source->NameBeside(kTestModeSuffix)
                                       : job.source->ReplacedName();
                ++busy_[job.target];
                job.large = fast::ParallelThreads(job.source->Size()) > 1;
                return true;
            }
            // Everything before this file is opened: once that is in place, nothing is busy.
            waitingAt_ = i;
            changed_.notify_all();
            changed_.wait(lock, [&] { return stop_ || committed_ == i; });
            waitingAt_ = kNobody;
            if (stop_) return false;
        }
    }

    void Convert(Job& job, TMemoryStream& input, unsigned threads) {
        try {
            job.output = WriteConvertedFile(*job.source, fromIndex_, toIndex_, testMode_, options_,
                                            input, threads);
            job.skipped = !job.output;
        } catch (...) {
            job.error = std::current_exception();
        }
    }

    void ConvertLarge(Job& job) {
        TMemoryStream input;
        Convert(job, input, 0);
    }

    // Waits until the jobs from `committed_` on make a batch worth committing, and returns its
    // end: a full batch, the rest of the files, everything before a large file (or the large
    // file alone), or everything before a file that waits for them.
    std::size_t WaitForBatch() {
        std::unique_lock lock(mutex_);
        std::size_t end = committed_;
        changed_.wait(lock, [&] {
            if (end == committed_ && jobs_[end].finished && jobs_[end].large) return true;
            while (end < jobs_.size() && end - committed_ < perFlush_ && jobs_[end].finished &&
                   !jobs_[end].large)
                ++end;
            if (end == committed_) return false;
            return end - committed_ == perFlush_ || end == jobs_.size() || jobs_[end].large ||
                   waitingAt_ == end;
        });
        return std::max(end, committed_ + 1);
    }

    // Puts jobs [committed_, end) in place, reports them and hands them to the releaser.
    void Commit(std::size_t end) {
        TOutputBatch batch;
        for (std::size_t i = committed_; i < end; ++i)
            if (jobs_[i].output) batch.Add(*jobs_[i].output);
        const std::vector<std::exception_ptr> errors = batch.Commit();
        auto error = errors.begin();
        for (std::size_t i = committed_; i < end; ++i)
            if (jobs_[i].output) jobs_[i].error = *error++;

        std::vector<Finished> finished;
        finished.reserve(end - committed_);
        const std::size_t begin = committed_;
        {
            const std::lock_guard lock(mutex_);
            for (std::size_t i = begin; i < end; ++i) {
                Job& job = jobs_[i];
                if (job.source) {
                    const auto at = busy_.find(job.target);
                    if (--at->second == 0) busy_.erase(at);
                }
            }
            committed_ = end;
        }
        changed_.notify_all();
        for (std::size_t i = begin; i < end; ++i) {
            Job& job = jobs_[i];
            finished.push_back({std::move(job.source), std::move(job.output)});
            job.source.reset();
            job.output.reset();
            done_(i, {!job.error && !job.skipped, job.error});
            job.error = nullptr;
        }
        releaser_.Release(std::move(finished));
    }

    static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);

    const std::vector<std::string>& files_;
    const LineBreakStyle fromIndex_;
    const LineBreakStyle toIndex_;
    const bool testMode_;
    const ConvertOptions options_;
    const OutcomeSink& done_;
    const std::size_t perFlush_;
    const std::size_t inFlight_;
    std::vector<Job> jobs_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::size_t next_ = 0;  // the next file to open
    bool opening_ = false;
    std::size_t committed_ = 0;  // every file before it is in place and reported
    std::size_t waitingAt_ = kNobody;
    std::unordered_map<NameInFolder, int, NameInFolderHash> busy_;

    Releaser releaser_;  // after the jobs: joined before they go
    std::vector<std::thread> workers_;
};

// Everything on the caller's thread, each file committed before the next is opened.
void ConvertOneByOne(const std::vector<std::string>& files, LineBreakStyle fromIndex,
                     LineBreakStyle toIndex, bool testMode, const ConvertOptions& options,
                     const OutcomeSink& done) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileOutcome outcome;
        try {
            outcome.converted = ConvertFile(
                files[i], fromIndex, toIndex, [testMode] { return testMode; }, options);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        done(i, outcome);
    }
}

}  // namespace

void ConvertFiles(const std::vector<std::string>& files, LineBreakStyle fromIndex,
                  LineBreakStyle toIndex, bool testMode, const ConvertOptions& options,
                  const OutcomeSink& done, const BatchOptions& batch) {
    CheckStyles(fromIndex, toIndex);
    if (files.empty()) return;
    if (batch.threads == 0) {
        ConvertOneByOne(files, fromIndex, toIndex, testMode, options, done);
        return;
    }
    BatchRun(files, fromIndex, toIndex, testMode, options, done, batch).Run();
}

}  // namespace tarvelin
