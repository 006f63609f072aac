#include "OrderedChunks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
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

// The buffers one chunk is read and converted into, kept from chunk to chunk: only the first
// chunks of a run cost fresh memory.
struct ChunkBuffers {
    std::unique_ptr<char[]> room;  // the input's bytes, where it does not hold them itself
    std::unique_ptr<char[]> output;
    std::size_t outputSize = 0;
};

struct ConvertedChunk {
    std::string_view bytes;
    bool last = false;  // the input ends in this chunk
};

// How the input is cut and converted. Every cut is a function of its index alone, so the
// threads agree on the chunks without talking to each other.
class Chunking {
  public:
    Chunking(const ChunkInput& input, std::size_t chunkSize, DetectedBreak source,
             std::string_view newlineText)
        : input_(input),
          chunkSize_(std::max<std::size_t>(chunkSize, 1)),
          // Only a single break byte that becomes two makes the output longer than the input.
          growth_((source == DetectedBreak::LF || source == DetectedBreak::CR) &&
                          newlineText.size() == 2
                      ? 2
                      : 1),
          copies_(source == DetectedBreak::None || BreakText(source) == newlineText),
          convert_(fast::RangeConverterFor(source, newlineText)) {}

    // How many chunks an input of the expected length makes: at least one.
    std::size_t ExpectedCount() const {
        const std::uint64_t length = input_.ExpectedLength();
        return static_cast<std::size_t>(
            std::max<std::uint64_t>((length + chunkSize_ - 1) / chunkSize_, 1));
    }

    // Reads chunk i and converts it, into `buffers` where it needs them. Its bytes are those
    // from i * chunkSize to the next cut; it reads one byte before them, to see whether its
    // first byte is the LF of a pair the chunk before took, and one after, to see whether its
    // last is the CR of a pair it takes whole, and whether the input goes on.
    ConvertedChunk Convert(std::size_t i, ChunkBuffers& buffers) const {
        const std::size_t before = i > 0 ? 1 : 0;
        const std::size_t asked = before + chunkSize_ + 1;
        if (input_.NeedsRoom() && !buffers.room)
            buffers.room = std::make_unique_for_overwrite<char[]>(chunkSize_ + 2);
        const std::string_view read =
            input_.Read(std::uint64_t{i} * chunkSize_ - before, asked, buffers.room.get());
        if (read.size() <= before) return {{}, true};  // the input ended before this chunk
        const char* from = read.data() + before;
        if (before == 1 && read[0] == '\r' && read[1] == '\n') ++from;
        const bool last = read.size() < asked;
        const char* to = last ? read.data() + read.size() : read.data() + before + chunkSize_;
        if (!last && to[-1] == '\r' && *to == '\n') ++to;
        if (from >= to) return {{}, last};
        const auto length = static_cast<std::size_t>(to - from);
        if (copies_) return {{from, length}, last};
        if (buffers.outputSize < length * growth_) {
            // Room for any chunk but the last, which may need less; so it is made only once.
            buffers.outputSize = std::min(chunkSize_ + 1, read.size()) * growth_;
            buffers.output = std::make_unique_for_overwrite<char[]>(buffers.outputSize);
        }
        char* const out = buffers.output.get();
        return {{out, static_cast<std::size_t>(convert_(from, to, out) - out)}, last};
    }

  private:
    const ChunkInput& input_;
    std::size_t chunkSize_;
    std::size_t growth_;
    bool copies_;
    fast::RangeConverter convert_;
};

void ConvertOnCallersThread(const Chunking& chunks, const ChunkSink& sink) {
    ChunkBuffers buffers;
    for (std::size_t i = 0;; ++i) {
        const ConvertedChunk chunk = chunks.Convert(i, buffers);
        if (!chunk.bytes.empty()) sink(chunk.bytes);
        if (chunk.last) return;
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
        for (std::size_t i = 0;; ++i) {
            Slot& slot = slots_[i % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                chunkReady_.wait(lock, [&] { return slot.filled || error_; });
                if (error_) std::rethrow_exception(error_);
            }
            if (!slot.chunk.bytes.empty()) sink(slot.chunk.bytes);
            const bool last = slot.chunk.last;
            {
                const std::lock_guard lock(mutex_);
                slot.filled = false;
                ++delivered_;
            }
            slotFreed_.notify_all();
            if (last) return;
        }
    }

  private:
    struct Slot {
        ChunkBuffers buffers;
        ConvertedChunk chunk;
        bool filled = false;
    };

    void Work() {
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            Slot& slot = slots_[i % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                slotFreed_.wait(lock, [&] {
                    return stop_ || i > lastChunk_ || delivered_ + slots_.size() > i;
                });
                if (stop_ || i > lastChunk_) return;
            }
            try {
                const ConvertedChunk chunk = chunks_.Convert(i, slot.buffers);
                const std::lock_guard lock(mutex_);
                slot.chunk = chunk;
                slot.filled = true;
                if (chunk.last) lastChunk_ = std::min(lastChunk_, i);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                if (!error_) error_ = std::current_exception();
                stop_ = true;
            }
            chunkReady_.notify_one();
            // Also the workers that wait for chunks beyond the last: they end.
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
    std::size_t lastChunk_ = static_cast<std::size_t>(-1);  // the input ends in it, once known
    bool stop_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> workers_;
};

}  // namespace

void ConvertInOrderedChunks(const ChunkInput& input, LineBreakStyle fromIndex,
                            LineBreakStyle toIndex, DetectedBreak detected, const ChunkSink& sink,
                            const ChunkOptions& options) {
    const DetectedBreak source = SourceBreak(fromIndex, toIndex, detected);
    const Chunking chunks(input, options.chunkSize, source, NewlineText(toIndex));
    unsigned threads = options.threads;
    if (threads == 0) {
        const std::uint64_t length = input.ExpectedLength();
        threads = fast::ParallelThreads(
            static_cast<std::size_t>(std::min<std::uint64_t>(length, SIZE_MAX)));
    }
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, chunks.ExpectedCount()));
    if (threads > 1) {
        OrderedRun run(chunks, threads);
        if (run.started()) {
            run.Deliver(sink);
            return;
        }
    }
    ConvertOnCallersThread(chunks, sink);
}

void ConvertInOrderedChunks(const char* begin, const char* end, LineBreakStyle fromIndex,
                            LineBreakStyle toIndex, DetectedBreak detected, const ChunkSink& sink,
                            const ChunkOptions& options) {
    const MemoryInput input({begin, static_cast<std::size_t>(end - begin)});
    ConvertInOrderedChunks(input, fromIndex, toIndex, detected, sink, options);
}

}  // namespace tarvelin
