#include "FileBatch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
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

// A file and its output once they are done with.
struct Finished {
    std::optional<TSourceFile> source;
    std::optional<TSafeOutput> output;  // declared last, so it is destroyed first
};

// Closes what the batch is done with. Closing a replaced file frees its old blocks, which on
// some disks means waiting for the device to discard them, and the device takes several such
// requests at once: so several threads do it, away from the threads that convert.
class Releaser {
  public:
    // At most `backlog` files wait to be closed, which bounds the files kept open.
    Releaser(unsigned threads, std::size_t backlog) : backlog_(backlog) {
        try {
            for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            // With fewer threads, or none, files are closed where they are handed over.
        }
    }
    ~Releaser() {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

    void Release(Finished finished) {
        if (threads_.empty()) return;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return queue_.size() < backlog_; });
            queue_.push_back(std::move(finished));
        }
        changed_.notify_all();
    }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (queue_.empty()) return;
            Finished taken = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            changed_.notify_all();
            taken.output.reset();  // before the source it was made for
            taken.source.reset();
            lock.lock();
        }
    }

    const std::size_t backlog_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Finished> queue_;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

// One file of the batch, from the moment it is opened until it is reported.
struct Job {
    std::optional<TSourceFile> source;
    std::optional<TSafeOutput> output;
    std::exception_ptr error;
    NameInFolder target;   // the name its output will take, busy until it is in place
    bool large = false;    // opened, and converted later on the caller's thread
    bool skipped = false;  // not text
    bool finished = false;
};

// The files are opened one after another, in order, by whichever worker is free: each one
// checks the names on the way to its file against the names that earlier outputs, not yet in
// place, will take, and where it meets one it waits until those are in place. Then it reads,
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
          jobs_(files.size()),
          releaser_(batch.threads, 2 * perFlush_) {
        try {
            for (unsigned t = 0; t < batch.threads; ++t) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer workers than asked for still convert every file.
        }
    }

    bool Started() const { return !workers_.empty(); }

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
        TOutputBatch outputs;
        // The batch last put in place: it is final, and reported, after the next flush.
        std::size_t begin = 0;
        std::size_t end = 0;
        while (placed_ < jobs_.size()) {
            const std::size_t from = placed_;
            std::size_t to = WaitForBatch();
            if (jobs_[from].large) {
                ConvertLarge(jobs_[from]);
                to = from + 1;
            }
            for (std::size_t i = from; i < to; ++i)
                if (jobs_[i].output) outputs.Add(*jobs_[i].output);
            const std::vector<std::exception_ptr> outcomes = outputs.Commit();
            Placed(from, to);
            Report(begin, end, outcomes);
            begin = from;
            end = to;
        }
        Report(begin, end, outputs.Commit());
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
                           (!opening_ && next_ < placed_ + inFlight_);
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
            changed_.wait(lock, [&] { return stop_ || placed_ == i; });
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

    // Waits until the jobs from `placed_` on make a batch worth committing, and returns its
    // end: a full batch, the rest of the files, everything before a large file (or the large
    // file alone), or everything before a file that waits for them.
    std::size_t WaitForBatch() {
        std::unique_lock lock(mutex_);
        std::size_t end = placed_;
        changed_.wait(lock, [&] {
            if (end == placed_ && jobs_[end].finished && jobs_[end].large) return true;
            while (end < jobs_.size() && end - placed_ < perFlush_ && jobs_[end].finished &&
                   !jobs_[end].large)
                ++end;
            if (end == placed_) return false;
            return end - placed_ == perFlush_ || end == jobs_.size() || jobs_[end].large ||
                   waitingAt_ == end;
        });
        return std::max(end, placed_ + 1);
    }

    // Jobs up to `end` have their outputs in place: their names are free for the files after.
    void Placed(std::size_t from, std::size_t end) {
        {
            const std::lock_guard lock(mutex_);
            for (std::size_t i = from; i < end; ++i) {
                if (!jobs_[i].source) continue;
                const auto at = busy_.find(jobs_[i].target);
                if (--at->second == 0) busy_.erase(at);
            }
            placed_ = end;
        }
        changed_.notify_all();
    }

    // Reports jobs [begin, end), whose outputs had the outcomes `outcomes` (in order), and hands
    // them to the releaser.
    void Report(std::size_t begin, std::size_t end,
                const std::vector<std::exception_ptr>& outcomes) {
        auto outcome = outcomes.begin();
        for (std::size_t i = begin; i < end; ++i) {
            Job& job = jobs_[i];
            if (job.output) job.error = *outcome++;
            done_(i, {!job.error && !job.skipped, job.error});
            job.error = nullptr;
            releaser_.Release({std::move(job.source), std::move(job.output)});
            job.output.reset();
            job.source.reset();
        }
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
    std::size_t placed_ = 0;  // every file before it has its output in place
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
    if (batch.threads > 0) {
        BatchRun run(files, fromIndex, toIndex, testMode, options, done, batch);
        if (run.Started()) {
            run.Run();
            return;
        }
    }
    ConvertOneByOne(files, fromIndex, toIndex, testMode, options, done);
}

}  // namespace tarvelin
