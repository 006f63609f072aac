#include "FileBatch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "BusyNames.h"
#include "InOrderWindow.h"
#include "ParallelConvert.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/OpenFileLimit.h"
#include "engine/io/OutputBatch.h"
#include "engine/io/SafeFile.h"
#include "engine/io/ThreadPool.h"

namespace tarvelin {

namespace {

// A file and its output once they are done with.
struct Finished {
    std::optional<TSourceFile> source;
    std::optional<TSafeOutput> output;  // declared last, so it is destroyed first
};

// Closes what the batch is done with. Closing a replaced file frees its old blocks, which on
// some disks means waiting for the device to discard them, and the device takes several such
// requests at once: so several threads of the pool do it, away from the threads that convert,
// each taking a few files at a time. The caller's thread hands files over without waiting,
// unless more than a bound of them are still open.
class Releaser {
  public:
    // Closes on up to `threads` threads at once; at most `most` files wait to be closed.
    Releaser(unsigned threads, std::size_t most) : threads_(std::max(threads, 1u)), most_(most) {}
    ~Releaser() { closing_.Wait(); }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

    void Release(Finished finished) {
        gathered_.push_back(std::move(finished));
        if (gathered_.size() == kPortion) HandOver();
    }

    // Hands over what Release gathered, also less than a portion.
    void HandOver() {
        if (gathered_.empty()) return;
        std::unique_lock lock(mutex_);
        closed_.wait(lock, [this] { return open_ == 0 || open_ + gathered_.size() <= most_; });
        open_ += gathered_.size();
        waiting_.push_back(std::exchange(gathered_, {}));
        if (running_ == threads_) return;
        ++running_;
        lock.unlock();
        if (!closing_.Start([this] { CloseWaiting(); })) CloseWaiting();
    }

  private:
    static constexpr std::size_t kPortion = 32;

    // Closes portions until none waits.
    void CloseWaiting() {
        std::unique_lock lock(mutex_);
        while (!waiting_.empty()) {
            std::vector<Finished> portion = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            for (Finished& finished : portion) {
                finished.output.reset();  // before the source it was made for
                finished.source.reset();
            }
            lock.lock();
            open_ -= portion.size();
            closed_.notify_one();
        }
        --running_;
    }

    const unsigned threads_;
    const std::size_t most_;
    std::vector<Finished> gathered_;  // only the caller's thread touches it
    std::mutex mutex_;
    std::condition_variable closed_;
    std::deque<std::vector<Finished>> waiting_;
    std::size_t open_ = 0;  // handed over, not closed yet
    unsigned running_ = 0;
    TaskGroup closing_;
};

// One file of the batch, from the moment it is opened until it is reported.
struct Job {
    std::optional<TSourceFile> source;
    std::optional<TSafeOutput> output;
    std::exception_ptr error;
    NameInFolder target;                 // the name its output will take, busy until it is in place
    std::optional<NameInFolder> backup;  // the name its old content will take, as busy
    bool opened = false;
    bool large = false;    // converted on the caller's thread once it is next in order
    bool skipped = false;  // not text
};

// A batch of files on its way through the stages after the conversion.
struct Batch {
    std::size_t from;
    std::size_t to;
    std::unique_ptr<OutputList> outputs;  // where the stages find it while the batch moves
    // The stage running in the background: the data's flush, then the names'.
    std::unique_ptr<BackgroundTask> flush;
};

// The stages of a run, each file through them in turn:
//   open     one file at a time, in order, by one worker at a time, a few ahead of the
//            conversions; a name on its way that an earlier output will take (BusyNames) makes
//            it wait until that one is in place
//   convert  read, convert and write the output, on whichever worker takes the opened file,
//            while the next files open
//   hand on  a run of finished files in order (InOrderWindow) becomes a batch, by the worker
//            that finished its last file
//   flush    each output's data durable by its own flush, many at once (FlushData), at once
//            for up to two batches ahead of the one taking its names
//   place    the outputs take their names, in order (PutInPlace)
//   names    the names made durable (FlushNames), while the next batch takes its names
//   report   in order, once its names are durable and the next batch has taken its names
// The caller's thread takes each batch from its flush through the reporting, the flushes
// running in the background; a large file is converted there alone, with all the threads its
// conversion pays for.
class BatchRun {
  public:
    BatchRun(const std::vector<SourcePath>& files, LineBreakStyle fromIndex, LineBreakStyle toIndex,
             bool testMode, const ConvertOptions& options, const OutcomeSink& done,
             const BatchOptions& batch)
        : files_(files),
          fromIndex_(fromIndex),
          toIndex_(toIndex),
          testMode_(testMode),
          options_(options),
          done_(done),
          stopWanted_(batch.stop),
          perFlush_(std::max<std::size_t>(batch.filesPerFlush, 1)),
          // No more workers than files; fewer than asked for still convert every file.
          workers_(static_cast<unsigned>(std::min<std::size_t>(batch.threads, files.size()))),
          jobs_(files.size()),
          // One batch is put in place while the next is flushed and the workers finish a third.
          window_(files.size(), 3 * perFlush_),
          // The files of two batches, as many as the open-file limit allows for (FastBatchOptions).
          releaser_(batch.threads, 2 * perFlush_) {
        // Before the threads start, whose opens would each wait for all of them while the table
        // of descriptors grows.
        ReserveDescriptors(OpenFilesFor(perFlush_, files.size()));
        while (started_ < workers_ && working_.Start([this] { Work(); })) ++started_;
    }

    ~BatchRun() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        namesFreed_.notify_all();
        working_.Wait();
    }

    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    bool Started() const { return started_ > 0; }

    void Run() {
        std::optional<Batch> unreported;  // in place, its names being flushed
        for (;;) {
            std::optional<Batch> placing = NextBatch();
            if (!placing) break;
            placing->flush->Wait();
            // The files converted meanwhile go unused: nothing is in place that is not reported.
            if (StopWanted()) break;
            PutInPlace(*placing->outputs);
            Placed(*placing);
            FlushInBackground(*placing, FlushNames);
            // The batch before's names were flushed while this one took its names.
            if (unreported) Report(*unreported);
            unreported = std::move(placing);
        }
        if (unreported) Report(*unreported);
    }

  private:
    bool StopWanted() const { return stopWanted_ && stopWanted_(); }

    // With the lock held: whether a worker may open the next files; one at a time does, a few
    // ahead of the conversions, so that an opened file waits for a worker rather than a worker
    // for its turn to open (each turn handed to a sleeping thread cost a wake-up).
    bool MayOpen() const {
        return !opening_ && next_ < jobs_.size() && window_.Admits(next_) &&
               next_ - taken_ < workers_;
    }

    void Work() {
        TMemoryStream input;  // reused from file to file
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] {
                return stop_ || MayOpen() || taken_ < next_ || taken_ == jobs_.size();
            });
            if (stop_ || taken_ == jobs_.size()) break;
            if (MayOpen()) {
                if (!OpenAhead(lock)) break;
                continue;
            }
            const std::size_t i = taken_++;
            Job& job = jobs_[i];
            if (job.large) continue;  // for the caller's thread
            lock.unlock();
            if (!job.error) Convert(job, input, 1);
            lock.lock();
            window_.Finish(i);
            HandOnReady();
        }
        lock.unlock();
        work_.notify_one();  // the next idle worker ends too
    }

    // With the lock held: opens the next files in order while there is room for them, and wakes
    // an idle worker for each; false when the batch is stopping.
    bool OpenAhead(std::unique_lock<std::mutex>& lock) {
        opening_ = true;
        bool opened = true;
        while (opened && next_ < jobs_.size() && window_.Admits(next_) &&
               next_ - taken_ < workers_) {
            const std::size_t i = next_;
            lock.unlock();
            opened = Open(i);
            lock.lock();
            if (!opened) break;
            ++next_;
            jobs_[i].opened = true;
            HandOnReady();
            work_.notify_one();
        }
        opening_ = false;
        return opened;
    }

    // Opens file i unless the batch is stopping; false then.
    bool Open(std::size_t i) {
        Job& job = jobs_[i];
        const BusyName busy = [this](const NameInFolder& name) { return busy_.Busy(name); };
        for (;;) {
            try {
                job.source = TSourceFile::OpenUnlessBusy(files_[i], busy, &folders_);
            } catch (...) {
                job.error = std::current_exception();
                return true;
            }
            if (job.source) {
                job.target = testMode_ ? job.source->NameBeside(kTestModeSuffix)
                                       : job.source->ReplacedName();
                busy_.Take(job.target);
                if (!testMode_ && options_.backupSuffix) {
                    job.backup = job.source->ReplacedName(*options_.backupSuffix);
                    busy_.Take(*job.backup);
                }
                job.large = fast::ParallelThreads(job.source->Size()) > 1;
                return true;
            }
            // Everything before this file is opened: once that is in place, nothing is busy.
            std::unique_lock lock(mutex_);
            waitingAt_ = i;
            HandOnReady();
            namesFreed_.wait(lock, [&] { return stop_ || window_.Released() >= i; });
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

    // With the lock held: whether the file next in order is a large one, opened, for the
    // caller's thread to convert.
    bool LargeIsNext() const {
        const std::size_t i = window_.Handed();
        return i < jobs_.size() && jobs_[i].opened && jobs_[i].large && !window_.Finished(i);
    }

    // With the lock held: where the next batch ends, once the finished files from Handed() on
    // make one worth a flush: a full batch, the rest of the files, everything before a large
    // file, or everything before a file that waits for them. Batches start small, so that the
    // first flush and the first names do not wait for a full batch. 0: none yet.
    std::size_t ReadyEnd() {
        const std::size_t from = window_.Handed();
        const std::size_t most =
            std::min(perFlush_, kFirstBatch << std::min<std::size_t>(batches_, 16));
        const std::size_t end = std::min(window_.FinishedEnd(), from + most);
        if (end == from) return 0;
        const bool ready = end - from == most || end == jobs_.size() ||
                           (jobs_[end].opened && jobs_[end].large) || waitingAt_ == end;
        return ready ? end : 0;
    }

    // With the lock held: hands on each batch that is ready and starts flushing its data, as
    // long as fewer than kFlushedAhead wait for the caller's thread; which waits for nothing
    // else, apart from a large file that is next in order, which it converts itself.
    void HandOnReady() {
        while (flushed_.size() < kFlushedAhead) {
            const std::size_t end = ReadyEnd();
            if (end == 0) break;
            flushed_.push_back(HandOn(end));
            FlushInBackground(flushed_.back(), FlushData);
            batchReady_.notify_one();
        }
        if (flushed_.empty() && LargeIsNext()) batchReady_.notify_one();
    }

    static void FlushInBackground(Batch& batch, void (*stage)(OutputList&)) {
        batch.flush.reset();
        // The list, which stays where it is when the batch moves.
        batch.flush =
            std::make_unique<BackgroundTask>([list = batch.outputs.get(), stage] { stage(*list); });
    }

    // With the lock held: hands on the files up to `end` as a batch.
    Batch HandOn(std::size_t end) {
        const std::size_t from = window_.Handed();
        window_.Hand(end);
        ++batches_;
        std::vector<TSafeOutput*> outputs;
        for (std::size_t i = from; i < end; ++i)
            if (jobs_[i].output) outputs.push_back(&*jobs_[i].output);
        return {from, end, std::make_unique<OutputList>(std::move(outputs)), nullptr};
    }

    // The next batch, its data's flush started, once there is one; none once every file has
    // been handed on. A large file is converted here, alone, once everything before it is
    // handed on.
    std::optional<Batch> NextBatch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            batchReady_.wait(lock, [&] {
                return !flushed_.empty() || LargeIsNext() || window_.Handed() == jobs_.size();
            });
            if (!flushed_.empty()) {
                Batch next = std::move(flushed_.front());
                flushed_.pop_front();
                HandOnReady();
                return next;
            }
            if (window_.Handed() == jobs_.size()) return std::nullopt;
            const std::size_t i = window_.Handed();
            lock.unlock();
            TMemoryStream input;
            Convert(jobs_[i], input, 0);
            lock.lock();
            window_.Finish(i);
            HandOnReady();
        }
    }

    // The batch's outputs are in place: their names are free for the files after.
    void Placed(const Batch& batch) {
        for (std::size_t i = batch.from; i < batch.to; ++i) {
            if (!jobs_[i].source) continue;
            busy_.Free(jobs_[i].target);
            if (jobs_[i].backup) busy_.Free(*jobs_[i].backup);
        }
        {
            const std::lock_guard lock(mutex_);
            window_.Release(batch.to);
            if (waitingAt_ != kNobody) namesFreed_.notify_one();
            // The window moved on: an idle worker may open the files it now admits.
            if (MayOpen()) work_.notify_one();
        }
    }

    // Waits until the batch's names are durable, reports its jobs and hands them to the releaser.
    void Report(Batch& batch) {
        batch.flush->Wait();
        auto error = batch.outputs->errors.begin();
        for (std::size_t i = batch.from; i < batch.to; ++i) {
            Job& job = jobs_[i];
            if (job.output) job.error = *error++;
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
    // Batches whose data is flushed ahead of the one taking its names: the next two.
    static constexpr std::size_t kFlushedAhead = 2;

    const std::vector<SourcePath>& files_;
    const LineBreakStyle fromIndex_;
    const LineBreakStyle toIndex_;
    const bool testMode_;
    const ConvertOptions options_;
    const OutcomeSink& done_;
    const std::function<bool()> stopWanted_;
    const std::size_t perFlush_;
    const unsigned workers_;  // asked for: as many files are opened ahead
    TFolderCache folders_;
    std::vector<Job> jobs_;
    BusyNames busy_;

    std::mutex mutex_;
    std::condition_variable work_;        // workers wait for a file to open or to convert
    std::condition_variable namesFreed_;  // the worker at waitingAt_ waits for the names
    std::condition_variable batchReady_;  // the caller's thread waits for the next batch
    bool stop_ = false;
    std::size_t next_ = 0;   // the next file to open
    std::size_t taken_ = 0;  // the next opened file for a worker to convert
    bool opening_ = false;
    std::size_t waitingAt_ = kNobody;
    InOrderWindow window_;
    std::size_t batches_ = 0;    // handed on so far
    std::deque<Batch> flushed_;  // handed on, their data being flushed, in order

    // After the jobs, whose outputs they hold: done with before the jobs go.
    Releaser releaser_;
    unsigned started_ = 0;
    TaskGroup working_;
};

// Everything on the caller's thread, each file committed before the next is opened.
void ConvertOneByOne(const std::vector<SourcePath>& files, LineBreakStyle fromIndex,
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

void ConvertFiles(const std::vector<SourcePath>& files, LineBreakStyle fromIndex,
                  LineBreakStyle toIndex, bool testMode, const ConvertOptions& options,
                  const OutcomeSink& done, const BatchOptions& batch) {
    CheckStyles(fromIndex, toIndex);
    if (files.empty()) return;
    // One file has nothing to share its flushes with: no thread is started for it.
    if (batch.threads > 0 && files.size() > 1) {
        BatchRun run(files, fromIndex, toIndex, testMode, options, done, batch);
        if (run.Started()) {
            run.Run();
            return;
        }
    }
    ConvertOneByOne(files, fromIndex, toIndex, testMode, options, done, batch.stop);
}

void ConvertFiles(const std::vector<std::string>& files, LineBreakStyle fromIndex,
                  LineBreakStyle toIndex, bool testMode, const ConvertOptions& options,
                  const OutcomeSink& done, const BatchOptions& batch) {
    ConvertFiles(std::vector<SourcePath>(files.begin(), files.end()), fromIndex, toIndex, testMode,
                 options, done, batch);
}

}  // namespace tarvelin
