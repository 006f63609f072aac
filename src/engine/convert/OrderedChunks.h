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
    // Threads that convert. 0: as many as pay for their start on an input of the expected
    // length, up to one per processor the process may use (ParallelThreads in
    // ParallelConvert.h); 1: none.
    unsigned threads = 0;
};

// Converts `input` from `fromIndex` (0 to 3) to `toIndex` (0 to 2) and hands the result to
// `sink` chunk by chunk, strictly in input order; together the chunks are exactly the bytes of
// one whole conversion. With Auto Detect, `detected` is what the detection found in the whole
// text; a text in no style, or already in the target's, is copied, and where the input holds its
// bytes in memory they go to the sink as they are.
//
// Chunk i is read, with one byte on either side to see whether a CR LF pair straddles a cut,
// and converted on a worker thread into buffers of its own, at most two chunks per thread, which
// are reused from chunk to chunk: memory stays bounded whatever the input's length. With no
// threads, one chunk at a time on the caller's thread. The input ends with the first chunk that
// comes back short. The sink always runs on the caller's thread, one call at a time, and is never
// called with an empty view. An exception from the sink, the input or a worker stops the
// workers, waits for them and passes on to the caller; the sink sees no chunk after it. Indices
// out of range raise EArgumentError before anything is read.
void ConvertInOrderedChunks(const ChunkInput& input, LineBreakStyle fromIndex,
                            LineBreakStyle toIndex, DetectedBreak detected, const ChunkSink& sink,
                            const ChunkOptions& options = {});

// The same for the bytes [begin, end) in memory.
void ConvertInOrderedChunks(const char* begin, const char* end, LineBreakStyle fromIndex,
                            LineBreakStyle toIndex, DetectedBreak detected, const ChunkSink& sink,
                            const ChunkOptions& options = {});

}  // namespace tarvelin
