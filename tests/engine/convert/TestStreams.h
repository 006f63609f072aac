#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/convert/AutoDetect.h"
#include "engine/convert/BlockDetector.h"
#include "engine/convert/ChunkInput.h"
#include "engine/convert/Filters.h"
#include "engine/convert/KernelSet.h"
#include "engine/convert/OrderedChunks.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/Stream.h"

namespace tarvelin::testing {

// The conversions under test, each as a free function over any pair of streams.
enum class Conversion { FromLF, FromCR, FromCRLF, AutoDetect, FromAny };
using StreamFilter = void (*)(TStream&, TStream&, std::string_view);

inline StreamFilter Dispatching(Conversion c) {
    switch (c) {
        case Conversion::FromLF:
            return ConvertFromLF;
        case Conversion::FromCR:
            return ConvertFromCR;
        case Conversion::FromCRLF:
            return ConvertFromCRLF;
        case Conversion::AutoDetect:
            return ConvertAutoDetect;
        case Conversion::FromAny:
            return ConvertFromAny;
    }
    return nullptr;
}

inline StreamFilter Reference(Conversion c) {
    switch (c) {
        case Conversion::FromLF:
            return reference::ConvertFromLF;
        case Conversion::FromCR:
            return reference::ConvertFromCR;
        case Conversion::FromCRLF:
            return reference::ConvertFromCRLF;
        case Conversion::AutoDetect:
            return reference::ConvertAutoDetect;
        case Conversion::FromAny:
            return reference::ConvertFromAny;
    }
    return nullptr;
}

inline const char* Name(Conversion c) {
    switch (c) {
        case Conversion::FromLF:
            return "FromLF";
        case Conversion::FromCR:
            return "FromCR";
        case Conversion::FromCRLF:
            return "FromCRLF";
        case Conversion::AutoDetect:
            return "AutoDetect";
        case Conversion::FromAny:
            return "FromAny";
    }
    return "?";
}

inline void Fill(TMemoryStream& stream, std::string_view bytes, std::size_t position = 0) {
    stream.Write(bytes.data(), bytes.size());
    stream.SetPosition(position);
}

inline constexpr Conversion kConversions[] = {Conversion::FromLF, Conversion::FromCR,
                                              Conversion::FromCRLF, Conversion::AutoDetect,
                                              Conversion::FromAny};
// The three target texts, plus an empty and a long one that no caller uses but the filters accept.
inline const std::string kNewlines[] = {"\n", "\r", "\r\n", "", "<br>"};

// What a filter leaves behind: the output's bytes and both streams' positions.
struct Outcome {
    std::string output;
    std::uint64_t inputPosition;
    std::uint64_t outputPosition;
    bool operator==(const Outcome&) const = default;
};

// Runs `filter` on memory streams: the input read from `inputStart`, the output holding `preload`
// and written from `outputStart`.
inline Outcome Run(StreamFilter filter, const std::string& input, std::size_t inputStart,
                   const std::string& preload, std::size_t outputStart, std::string_view newline) {
    TMemoryStream in, out;
    Fill(in, input, inputStart);
    Fill(out, preload, outputStart);
    filter(in, out, newline);
    return {std::string(out.View()), in.Position(), out.Position()};
}

// An input that is not a memory stream, so the filters must take the byte-wise path. It remembers
// the largest read it was asked for.
class ByteSource final : public TStream {
  public:
    explicit ByteSource(std::string_view bytes) : bytes_(bytes) {}

    std::size_t Read(void* buffer, std::size_t count) override {
        largestRead_ = std::max(largestRead_, count);
        const std::size_t n = std::min(count, bytes_.size() - position_);
        if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::uint64_t Position() const override { return position_; }
    void SetPosition(std::uint64_t position) override {
        position_ = std::min<std::size_t>(position, bytes_.size());
    }
    std::uint64_t Size() const override { return bytes_.size(); }

    std::size_t largestRead() const { return largestRead_; }

  private:
    std::string bytes_;
    std::size_t position_ = 0;
    std::size_t largestRead_ = 0;
};

// An output that accepts `capacity` bytes in all and then writes short: a call that does not fit
// takes what still fits and reports that. Every call is recorded with the bytes it offered.
class LimitedSink final : public TStream {
  public:
    explicit LimitedSink(std::size_t capacity = std::numeric_limits<std::size_t>::max())
        : capacity_(capacity) {}

    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override {
        const auto* bytes = static_cast<const char*>(buffer);
        calls_.emplace_back(bytes, count);
        const std::size_t n = std::min(count, capacity_ - accepted_.size());
        accepted_.append(bytes, n);
        return n;
    }
    std::uint64_t Position() const override { return accepted_.size(); }
    void SetPosition(std::uint64_t) override {}
    std::uint64_t Size() const override { return accepted_.size(); }

    const std::string& accepted() const { return accepted_; }
    const std::vector<std::string>& calls() const { return calls_; }

  private:
    std::size_t capacity_;
    std::string accepted_;
    std::vector<std::string> calls_;
};

// An input read into the reader's room, as a file is, unlike MemoryInput, which hands out views of
// its own bytes.
class CopyingInput final : public ChunkInput {
  public:
    explicit CopyingInput(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t ExpectedLength() const override { return bytes_.size(); }
    std::string_view Read(std::uint64_t offset, std::size_t size, char* room) const override {
        const std::string_view piece = MemoryInput(bytes_).Read(offset, size, nullptr);
        std::copy(piece.begin(), piece.end(), room);
        return {room, piece.size()};
    }

  private:
    std::string_view bytes_;
};

// The file path's way through a whole text: Auto Detect decided on pieces of `chunkSize` bytes,
// however far the deciding byte lies, then the text converted in ordered chunks of that size.
inline std::string ConvertInPieces(const ChunkInput& input, LineBreakStyle from, LineBreakStyle to,
                                   std::size_t chunkSize, unsigned threads) {
    BlockDetector detector;
    const DetectedBreak detected =
        from == kAutoDetect ? DetectOnwards(detector, input, 0, chunkSize) : DetectedBreak::None;
    std::string joined;
    ConvertInOrderedChunks(input, from, to, detected,
                           [&joined](std::string_view chunk) { joined += chunk; },
                           {chunkSize, threads});
    return joined;
}

// Runs the fast path on one kernel set for the lifetime of the object.
class KernelSetOverride {
  public:
    explicit KernelSetOverride(fast::KernelSet set) : saved_(fast::ActiveKernelSet()) {
        fast::UseKernelSet(set);
    }
    ~KernelSetOverride() { fast::UseKernelSet(saved_); }
    KernelSetOverride(const KernelSetOverride&) = delete;
    KernelSetOverride& operator=(const KernelSetOverride&) = delete;

  private:
    fast::KernelSet saved_;
};

// A suite run once per kernel set: each test runs on the set of its parameter, and is skipped
// where this machine cannot run that set.
template <class Param = fast::KernelSet>
class OnEveryKernelSet : public ::testing::TestWithParam<Param> {
  protected:
    void SetUp() override {
        if (!fast::CanRun(Set())) {
            GTEST_SKIP() << "this machine cannot run the " << fast::KernelSetName(Set())
                         << " kernels";
        }
        override_.emplace(Set());
    }
    void TearDown() override { override_.reset(); }

  private:
    fast::KernelSet Set() const {
        if constexpr (std::is_same_v<Param, fast::KernelSet>) {
            return this->GetParam();
        } else {
            return std::get<fast::KernelSet>(this->GetParam());
        }
    }
    std::optional<KernelSetOverride> override_;
};

inline const auto kEveryKernelSet = ::testing::ValuesIn(fast::kKernelSets);

}  // namespace tarvelin::testing

namespace tarvelin::fast {

// A case's kernel set by its name, as failures and the suites' lists show it.
inline void PrintTo(KernelSet set, std::ostream* out) { *out << KernelSetName(set); }

}  // namespace tarvelin::fast

namespace tarvelin::testing {

inline std::string KernelSetTestName(const ::testing::TestParamInfo<fast::KernelSet>& info) {
    return std::string(fast::KernelSetName(info.param));
}

}  // namespace tarvelin::testing
