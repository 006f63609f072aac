#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "AutoDetect.h"
#include "ChunkInput.h"
#include "LineBreakStyle.h"

namespace tarvelin {

// Takes the converted bytes of one chunk. The view is valid only during the call.
using ChunkSink = std::function<void(std::string_view converted)>;

struct ChunkOptions {
    // Input bytes per chunk; a cut that would fall between a CR and its LF moves one byte on.
    std::size_t chunkSize = std::size_t{512} << 10;
    // Threads that convert, the caller's included. 0: as many as pay for their start on an
    // input of the expected length, up to one per processor the process may use
    // (ParallelThreads in ParallelConvert.h); 1: the caller's alone.
    unsigned threads = 0;
};

// Converts `input` from `fromIndex` (0 to 3) to `toIndex` (0 to 2) and hands the result to
// `sink` chunk by chunk, strictly in input order; together the chunks are exactly the bytes of
// one whole conversion. With Auto Detect, `detected` is what the detection found in the whole
// text; a text in no style, or already in the target's, is copied, and where the input holds its
// bytes in memory they go to the sink as they are.
//
// Chunk i is read, with one byte on either side to see whether a CR LF pair straddles a cut, and
// converted by one of the threads, the caller's among them, into buffers that thread keeps from
// chunk to chunk: memory stays at one chunk per thread whatever the input's length. The thread
// then hands its chunk to the sink itself, once the chunks before it are handed over, so the
// bytes go out from the core that made them. The input ends with the first chunk that comes back
// short. The sink runs one call at a time, on any of the threads, and is never called with an
// empty view. An exception from the sink, the input or a conversion stops the threads, waits for
// them and passes on to the caller; the sink sees no chunk after it. Indices out of range raise
// EArgumentError before anything is read.
void ConvertInOrderedChunks(const ChunkInput& input, LineBreakStyle fromIndex,
                            LineBreakStyle toIndex, DetectedBreak detected, const ChunkSink& sink,
                            const ChunkOptions& options = {});

// The same for the bytes [begin, end) in memory.
void ConvertInOrderedChunks(const char* begin, const char* end, LineBreakStyle fromIndex,
                            LineBreakStyle toIndex, DetectedBreak detected, const ChunkSink& sink,
                            const ChunkOptions& options = {});

}  // namespace tarvelin
