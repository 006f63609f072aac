// Feeds one input to the in-memory fast path, on each kernel set this machine runs, and to the
// byte-wise reference, for every filter and newline text and for Auto Detect, and checks
// detection, break counts and the chunked conversion too. On a difference it prints the input as a
// C string literal, ready for a regression test, and aborts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/convert/AutoDetect.h"
#include "engine/convert/BlockDetector.h"
#include "engine/convert/ChunkInput.h"
#include "engine/convert/Filters.h"
#include "engine/convert/KernelSet.h"
#include "engine/convert/LineBreakStyle.h"
#include "engine/convert/OrderedChunks.h"
#include "engine/io/MemoryStream.h"

namespace {

using namespace tarvelin;
using StreamFilter = void (*)(TStream&, TStream&, std::string_view);

struct Conversion {
    const char* name;
    StreamFilter fast;
    StreamFilter reference;
};

// In the order of the source styles (LineBreakStyle 0 to 4).
const Conversion kConversions[] = {
    {"ConvertFromLF", ConvertFromLF, reference::ConvertFromLF},
    {"ConvertFromCR", ConvertFromCR, reference::ConvertFromCR},
    {"ConvertFromCRLF", ConvertFromCRLF, reference::ConvertFromCRLF},
    {"ConvertAutoDetect", ConvertAutoDetect, reference::ConvertAutoDetect},
    {"ConvertFromAny", ConvertFromAny, reference::ConvertFromAny},
};
// The program's three targets, and texts only the filters' interface allows.
const std::string_view kNewlines[] = {"\n", "\r", "\r\n", "", "\n\r\n"};

std::string CLiteral(std::string_view bytes) {
    std::string literal = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (c == '\r') {
            literal += "\\r";
        } else if (c == '\n') {
            literal += "\\n";
        } else if (b >= 0x20 && b < 0x7f) {
            literal += c;
        } else {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", b);
            literal += octal;
        }
    }
    return literal + "\"";
}

[[noreturn]] void Mismatch(const std::string& what, std::string_view input) {
    std::fprintf(stderr, "fast path and reference differ: %s\ninput: %s\n", what.c_str(),
                 CLiteral(input).c_str());
    std::abort();
}

struct Result {
    std::string output;
    std::uint64_t inputPosition;
    std::uint64_t outputPosition;
    bool operator==(const Result&) const = default;
};

Result Run(StreamFilter filter, std::string_view input, std::string_view newline) {
    TMemoryStream in, out;
    in.Write(input.data(), input.size());
    in.SetPosition(0);
    filter(in, out, newline);
    return {std::string(out.View()), in.Position(), out.Position()};
}

void CheckFastPath(std::string_view input, const std::string& kernels) {
    for (const Conversion& c : kConversions) {
        for (const std::string_view newline : kNewlines) {
            if (!(Run(c.fast, input, newline) == Run(c.reference, input, newline))) {
                Mismatch(std::string(c.name) + " with newline " + CLiteral(newline) + " on the " +
                             kernels + " kernels",
                         input);
            }
        }
    }
    TMemoryStream stream;
    stream.Write(input.data(), input.size());
    stream.SetPosition(0);
    if (DetectLineBreak(input) != reference::DetectLineBreak(stream)) {
        Mismatch("DetectLineBreak on the " + kernels + " kernels", input);
    }
    if (!(CountLineBreaks(input) == reference::CountLineBreaks(input)))
        Mismatch("CountLineBreaks on the " + kernels + " kernels", input);
}

// The same conversions the way a file goes: Auto Detect decided on small pieces, however far the
// deciding byte lies, and the text cut into chunks of that size (on the caller's thread: threads
// would only slow the fuzzer down; the tests run them).
void CheckChunks(std::string_view input, const std::string& kernels) {
    const MemoryInput pieces(input);
    for (LineBreakStyle from = kUnix; from <= kAnyBreak; ++from) {
        for (LineBreakStyle to = kUnix; to <= kDos; ++to) {
            const std::string expected =
                Run(kConversions[from].reference, input, NewlineText(to)).output;
            for (const std::size_t chunkSize : {1, 7, 300}) {
                BlockDetector detector;
                const DetectedBreak detected = DetectOnwards(detector, pieces, 0, chunkSize);
                if (detected != DetectLineBreak(input))
                    Mismatch("DetectOnwards in pieces of " + std::to_string(chunkSize), input);
                std::string joined;
                ConvertInOrderedChunks(pieces, from, to, detected,
                                       [&joined](std::string_view chunk) { joined += chunk; },
                                       {chunkSize, 1});
                if (joined != expected) {
                    Mismatch("ConvertInOrderedChunks from " + std::to_string(from) + " to " +
                                 std::to_string(to) + " in chunks of " + std::to_string(chunkSize) +
                                 " on the " + kernels + " kernels",
                             input);
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fast::KernelSet widest = fast::ActiveKernelSet();
    for (const fast::KernelSet set : fast::kKernelSets) {
        if (!fast::CanRun(set)) continue;
        fast::UseKernelSet(set);
        CheckFastPath(input, std::string(fast::KernelSetName(set)));
    }
    fast::UseKernelSet(widest);
    // Where the cuts fall does not depend on the kernels.
    CheckChunks(input, std::string(fast::KernelSetName(widest)));
    return 0;
}
