#include "OrderedChunks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "BlockConverter.h"
#include "FastFilters.h"
#include "ParallelConvert.h"
#include "engine/io/ThreadPool.h"

namespace tarvelin {

namespace {

// The buffers a thread reads and converts its chunks into, kept from chunk to chunk: only the
// first chunk of each thread costs fresh memory.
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
          growth_((source == DetectedBreak::LF || source == DetectedBreak::CR ||
                   source == DetectedBreak::Any) &&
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

// Every thread, the caller's too, takes the next chunk in input order, reads and converts it into
// buffers of its own and, once the chunks before it are handed over, hands it to the sink
// itself: the bytes go out from the core that made them, one thread at a time, and at most one
// chunk per thread is in memory.
class OrderedRun {
  public:
    OrderedRun(const Chunking& chunks, unsigned threads, const ChunkSink& sink)
        : chunks_(chunks), sink_(sink) {
        // Fewer threads than asked for still convert every chunk.
        for (unsigned t = 1; t < threads && helpers_.Start([this] { Work(); }); ++t) {
        }
    }

    // Also when the caller's part fails: the helpers stop before the chunks they read from go
    // away.
    ~OrderedRun() {
        Stop();
        helpers_.Wait();
    }

    OrderedRun(const OrderedRun&) = delete;
    OrderedRun& operator=(const OrderedRun&) = delete;

    void Run() {
        Work();
        helpers_.Wait();
        if (error_) std::rethrow_exception(error_);
    }

  private:
    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        turn_.notify_all();
    }

    void Work() {
        ChunkBuffers buffers;
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            {
                const std::lock_guard lock(mutex_);
                if (stop_ || i > lastChunk_) return;
            }
            try {
                const ConvertedChunk chunk = chunks_.Convert(i, buffers);
                {
                    std::unique_lock lock(mutex_);
                    turn_.wait(lock, [&] { return stop_ || i > lastChunk_ || handed_ == i; });
                    if (stop_ || i > lastChunk_) return;
                }
                if (!chunk.bytes.empty()) sink_(chunk.bytes);
                {
                    const std::lock_guard lock(mutex_);
                    handed_ = i + 1;
                    if (chunk.last) lastChunk_ = i;
                }
                turn_.notify_all();
                if (chunk.last) return;
            } catch (...) {
                {
                    const std::lock_guard lock(mutex_);
                    if (!error_) error_ = std::current_exception();
                }
                Stop();
                return;
            }
        }
    }

    const Chunking& chunks_;
    const ChunkSink& sink_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable turn_;  // a thread waits for the chunks before its own
    std::size_t handed_ = 0;        // the chunks before it are with the sink
    std::size_t lastChunk_ = static_cast<std::size_t>(-1);  // the input ends in it, once handed
    bool stop_ = false;
    std::exception_ptr error_;
    TaskGroup helpers_;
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
    OrderedRun(chunks, threads, sink).Run();
}

void ConvertInOrderedChunks(const char* begin, const char* end, LineBreakStyle fromIndex,
                            LineBreakStyle toIndex, DetectedBreak detected, const ChunkSink& sink,
                            const ChunkOptions& options) {
    const MemoryInput input({begin, static_cast<std::size_t>(end - begin)});
    ConvertInOrderedChunks(input, fromIndex, toIndex, detected, sink, options);
}

}  // namespace tarvelin
