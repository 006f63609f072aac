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
// requests at once: so several threads do it, away from the threads that convert, each taking
// a few files at a time.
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
        handed_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

    void Release(Finished finished) {
        if (threads_.empty()) return;
        gathered_.push_back(std::move(finished));
        if (gathered_.size() == kPortion) HandOver();
    }

    // Hands over what Release gathered, also less than a portion.
    void HandOver() {
        if (gathered_.empty()) return;
        {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return waiting_ < backlog_; });
            waiting_ += gathered_.size();
            queue_.push_back(std::exchange(gathered_, {}));
        }
        handed_.notify_one();
    }

  private:
    static constexpr std::size_t kPortion = 32;

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            handed_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::vector<Finished> taken = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            for (Finished& finished : taken) {
                finished.output.reset();  // before the source it was made for
                finished.source.reset();
            }
            lock.lock();
            waiting_ -= taken.size();
            released_.notify_one();
        }
    }

    const std::size_t backlog_;
    std::vector<Finished> gathered_;  // only the caller's thread touches it
    std::mutex mutex_;
    std::condition_variable handed_;
    std::condition_variable released_;
    std::deque<std::vector<Finished>> queue_;
    std::size_t waiting_ = 0;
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
// converts and writes its file while the next worker opens the next one. As soon as a run of
// files in order is finished, it goes as a batch to the flush (TOutputBatch); the caller's thread
// puts the flushed batches in place one after another and reports each once its names are
// flushed too.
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
          stopWanted_(batch.stop),
          perFlush_(std::max<std::size_t>(batch.filesPerFlush, 1)),
          // One batch is put in place while the next is flushed and the workers finish a third.
          inFlight_(3 * perFlush_),
          jobs_(files.size()),
          releaser_(batch.threads, 2 * perFlush_) {
        try {
            for (unsigned t = 0; t < batch.threads; ++t) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer workers than asked for still convert every file.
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

    bool Started() const { return !workers_.empty(); }

    void Run() {
        // In place, final (and reported) once its names are flushed, after the next is in place.
        std::optional<Range> unreported;
        while (placed_ < jobs_.size() && !StopWanted()) {
            const Range next = NextHanded();
            // The files converted meanwhile go unused: nothing is in place that is not reported.
            if (StopWanted()) break;
            outputs_.Place(next.batch);
            Placed(next);
            if (unreported) Report(*unreported);
            unreported = next;
        }
        if (unreported) Report(*unreported);
    }

  private:
    bool StopWanted() const { return stopWanted_ && stopWanted_(); }

    // Jobs [from, to), handed over as one batch.
    struct Range {
        std::size_t from;
        std::size_t to;
        std::size_t batch;
    };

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
                HandReady();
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
            HandReady();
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

    // Hands over the finished jobs from `handedUpTo_` on as batches, while they make one worth
    // a flush: a full batch, the rest of the files, everything before a large file, or
    // everything before a file that waits for them. Batches start small, so that the first
    // flush and the first names do not wait for a full batch. A large file is left to the
    // caller's thread. With the lock held.
    void HandReady() {
        for (;;) {
            if (readyEnd_ < handedUpTo_) readyEnd_ = handedUpTo_;
            while (readyEnd_ < jobs_.size() && jobs_[readyEnd_].finished && !jobs_[readyEnd_].large)
                ++readyEnd_;
            const std::size_t most =
                std::min(perFlush_, kFirstBatch << std::min<std::size_t>(batches_, 16));
            const std::size_t end = std::min(readyEnd_, handedUpTo_ + most);
            if (end == handedUpTo_) return;
            const bool ready = end - handedUpTo_ == most || end == jobs_.size() ||
                               (jobs_[end].finished && jobs_[end].large) || waitingAt_ == end;
            if (!ready) return;
            Hand(handedUpTo_, end);
        }
    }

    void Hand(std::size_t from, std::size_t to) {
        std::vector<TSafeOutput*> list;
        for (std::size_t i = from; i < to; ++i)
            if (jobs_[i].output) list.push_back(&*jobs_[i].output);
        handed_.push_back({from, to, outputs_.Hand(std::move(list))});
        handedUpTo_ = to;
        ++batches_;
    }

    // The next batch to put in place. A large file is converted here, alone, once everything
    // before it is in place.
    Range NextHanded() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] {
                return !handed_.empty() ||
                       (handedUpTo_ == placed_ && jobs_[placed_].finished && jobs_[placed_].large);
            });
            if (!handed_.empty()) {
                const Range next = handed_.front();
                handed_.pop_front();
                return next;
            }
            Job& job = jobs_[placed_];
            lock.unlock();
            TMemoryStream input;
            Convert(job, input, 0);
            lock.lock();
            Hand(placed_, placed_ + 1);
            HandReady();
        }
    }

    // The jobs have their outputs in place: their names are free for the files after.
    void Placed(const Range& range) {
        {
            const std::lock_guard lock(mutex_);
            for (std::size_t i = range.from; i < range.to; ++i) {
                if (!jobs_[i].source) continue;
                const auto at = busy_.find(jobs_[i].target);
                if (--at->second == 0) busy_.erase(at);
            }
            placed_ = range.to;
        }
        changed_.notify_all();
    }

    // Waits until the batch is final, reports its jobs and hands them to the releaser.
    void Report(const Range& range) {
        const std::vector<std::exception_ptr> outcomes = outputs_.Finish(range.batch);
        auto outcome = outcomes.begin();
        for (std::size_t i = range.from; i < range.to; ++i) {
            Job& job = jobs_[i];
            if (job.output) job.error = *outcome++;
            done_(i, {!job.error && !job.skipped, job.error});
            job.error = nullptr;
            releaser_.Release({std::move(job.source), std::move(job.output)});
            job.output.reset();
            job.source.reset();
        }
        releaser_.HandOver();
    }

    static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);
    static constexpr std::size_t kFirstBatch = 64;

    const std::vector<std::string>& files_;
    const LineBreakStyle fromIndex_;
    const LineBreakStyle toIndex_;
    const bool testMode_;
    const ConvertOptions options_;
    const OutcomeSink& done_;
    const std::function<bool()> stopWanted_;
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
    std::size_t handedUpTo_ = 0;  // every file before it is handed over
    std::size_t readyEnd_ = 0;    // the files from handedUpTo_ to it are finished
    std::deque<Range> handed_;    // handed over, not yet in place
    std::size_t batches_ = 0;     // handed over so far

    // After the jobs, whose outputs they hold: joined before the jobs go.
    TOutputBatch outputs_;
    Releaser releaser_;
    std::vector<std::thread> workers_;
};

// Everything on the caller's thread, each file committed before the next is opened.
void ConvertOneByOne(const std::vector<std::string>& files, LineBreakStyle fromIndex,
                     LineBreakStyle toIndex, bool testMode, const ConvertOptions& options,
                     const OutcomeSink& done, const std::function<bool()>& stop) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (stop && stop()) return;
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
    ConvertOneByOne(files, fromIndex, toIndex, testMode, options, done, batch.stop);
}

}  // namespace tarvelin
