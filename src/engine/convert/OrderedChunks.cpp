#include "OrderedChunks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "BlockConverter.h"
#include "FastFilters.h"
#include "ParallelConvert.h"

namespace tarvelin {

namespace {

// How the input is cut and converted. Every cut is a function of its index alone, so the
// threads agree on the chunks without talking to each other.
class Chunking {
  public:
    Chunking(const char* begin, const char* end, std::size_t chunkSize, DetectedBreak source,
             std::string_view newlineText)
        : begin_(begin),
          end_(end),
          chunkSize_(std::max<std::size_t>(chunkSize, 1)),
          count_((static_cast<std::size_t>(end - begin) + chunkSize_ - 1) / chunkSize_),
          // Only a single break byte that becomes two makes the output longer than the input.
          growth_((source == DetectedBreak::LF || source == DetectedBreak::CR ||
                   source == DetectedBreak::Any) &&
                          newlineText.size() == 2
                      ? 2
                      : 1),
          convert_(fast::RangeConverterFor(source, newlineText)) {}

    std::size_t count() const { return count_; }
    std::size_t bufferSize() const { return chunkSize_ * growth_ + 1; }

    // Converts chunk i into `buffer` (bufferSize() bytes) and returns how many bytes it wrote.
    std::size_t Convert(std::size_t i, char* buffer) const {
        const char* from = Cut(i);
        const char* to = Cut(i + 1);
        return from < to ? static_cast<std::size_t>(convert_(from, to, buffer) - buffer) : 0;
    }

  private:
    // Never between the CR and the LF of a pair: each chunk then converts on its own, and its
    // last CR, if any, is data.
    const char* Cut(std::size_t i) const {
        if (i >= count_) return end_;
        const char* at = begin_ + i * chunkSize_;
        if (i > 0 && at[-1] == '\r' && *at == '\n') ++at;
        return at;
    }

    const char* begin_;
    const char* end_;
    std::size_t chunkSize_;
    std::size_t count_;
    std::size_t growth_;
    fast::RangeConverter convert_;
};

void ConvertOnCallersThread(const Chunking& chunks, const ChunkSink& sink) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(chunks.bufferSize());
    for (std::size_t i = 0; i < chunks.count(); ++i) {
        const std::size_t size = chunks.Convert(i, buffer.get());
        if (size > 0) sink({buffer.get(), size});
    }
}

// Workers take chunks in input order and convert each into slot i % slots; the caller's thread
// hands the slots to the sink in the same order. A worker waits before it fills a slot whose
// previous chunk the sink has not yet taken, so at most `slots` buffers exist.
class OrderedRun {
  public:
    OrderedRun(const Chunking& chunks, unsigned threads)
        : chunks_(chunks), slots_(2 * static_cast<std::size_t>(threads)) {
        try {
            for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for still convert every chunk.
        }
    }

    // Also when the sink throws: the workers stop before the chunks they read from go away.
    ~OrderedRun() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        slotFreed_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    OrderedRun(const OrderedRun&) = delete;
    OrderedRun& operator=(const OrderedRun&) = delete;

    bool started() const { return !workers_.empty(); }

    void Deliver(const ChunkSink& sink) {
        for (std::size_t i = 0; i < chunks_.count(); ++i) {
            Slot& slot = slots_[i % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                chunkReady_.wait(lock, [&] { return slot.filled || error_; });
                if (error_) std::rethrow_exception(error_);
            }
            if (slot.size > 0) sink({slot.buffer.get(), slot.size});
            {
                const std::lock_guard lock(mutex_);
                slot.filled = false;
                ++delivered_;
            }
            slotFreed_.notify_all();
        }
    }

  private:
    struct Slot {
        std::unique_ptr<char[]> buffer;
        std::size_t size = 0;
        bool filled = false;
    };

    void Work() {
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            if (i >= chunks_.count()) return;
            Slot& slot = slots_[i % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                slotFreed_.wait(lock, [&] { return stop_ || delivered_ + slots_.size() > i; });
                if (stop_) return;
            }
            try {
                if (!slot.buffer)
                    slot.buffer = std::make_unique_for_overwrite<char[]>(chunks_.bufferSize());
                slot.size = chunks_.Convert(i, slot.buffer.get());
                const std::lock_guard lock(mutex_);
                slot.filled = true;
            } catch (...) {
                const std::lock_guard lock(mutex_);
                if (!error_) error_ = std::current_exception();
                stop_ = true;
            }
            chunkReady_.notify_one();
            slotFreed_.notify_all();
        }
    }

    const Chunking& chunks_;
    std::vector<Slot> slots_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable chunkReady_;  // the caller waits for the next chunk in order
    std::condition_variable slotFreed_;   // workers wait for their slot
    std::size_t delivered_ = 0;
    bool stop_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> workers_;
};

}  // namespace

void ConvertInOrderedChunks(const char* begin, const char* end, LineBreakStyle fromIndex,
                            LineBreakStyle toIndex, DetectedBreak detected, const ChunkSink& sink,
                            const ChunkOptions& options) {
    const DetectedBreak source = SourceBreak(fromIndex, toIndex, detected);
    const Chunking chunks(begin, end, options.chunkSize, source, NewlineText(toIndex));
    unsigned threads = options.threads;
    if (threads == 0) {
        const auto length = static_cast<std::size_t>(end - begin);
        threads = fast::ParallelThreads(length);
    }
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, chunks.count()));
    if (threads > 1) {
        OrderedRun run(chunks, threads);
        if (run.started()) {
            run.Deliver(sink);
            return;
        }
    }
    ConvertOnCallersThread(chunks, sink);
}

}  // namespace tarvelin
