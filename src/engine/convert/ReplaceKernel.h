#pragma once

// The pieces of the fast path's replacing loops: the newline texts, the targets they replace, and
// the vector block loop, written once over VectorLanes.h.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "VectorLanes.h"

namespace tarvelin::fast::kernel {

inline constexpr char kLF = '\n';
inline constexpr char kCR = '\r';

// A newline text of up to two bytes is stored as two bytes at once; the slack takes the spare.
struct ShortText {
    static constexpr bool kShort = true;
    explicit ShortText(std::string_view text)
        : b0(text.empty() ? 0 : text[0]), b1(text.size() < 2 ? 0 : text[1]), size(text.size()) {}
    void PutAt(char* dst) const {
        dst[0] = b0;
        dst[1] = b1;
    }
    void Put(char*& dst) const {
        PutAt(dst);
        dst += size;
    }
    char b0, b1;
    std::size_t size;
};

// Longer texts are no target of the program, only allowed by the filters.
struct LongText {
    static constexpr bool kShort = false;
    explicit LongText(std::string_view text) : text(text) {}
    void Put(char*& dst) const {
        std::memcpy(dst, text.data(), text.size());
        dst += text.size();
    }
    std::string_view text;
};

// What a loop replaces: every occurrence of a target, which starts with `first` and is kLength
// bytes long. A pair that becomes one byte is handled as the removal of its other byte, which
// keeps every target one byte long, so that a vector of bytes can be tested at once (Hits: bit i
// for a target at p[i]).
struct EveryByte {
    static constexpr std::size_t kLength = 1;
    static constexpr bool kVector = true;
    char first;
    bool Hit(const char*, const char*, const char*) const { return true; }
    template <class Lanes>
    [[gnu::always_inline]] std::uint32_t Hits(const char* p) const {
        return Lanes::Equal(p, first);
    }
};

// The CR of a pair, removed when the pair becomes LF. Reads one byte past the vector.
struct CRBeforeLF {
    static constexpr std::size_t kLength = 1;
    static constexpr bool kVector = true;
    static constexpr char first = kCR;
    bool Hit(const char* p, const char*, const char* end) const {
        return end - p >= 2 && p[1] == kLF;
    }
    template <class Lanes>
    [[gnu::always_inline]] std::uint32_t Hits(const char* p) const {
        const std::uint32_t lfNext = Lanes::Equal(p, kLF) >> 1 |
                                     std::uint32_t{p[Lanes::kWidth] == kLF} << (Lanes::kWidth - 1);
        return Lanes::Equal(p, kCR) & lfNext;
    }
};

// The LF of a pair, removed when the pair becomes CR. Reads one byte before the vector, so the
// loops never start at the first input byte: no CR is held there.
struct LFAfterCR {
    static constexpr std::size_t kLength = 1;
    static constexpr bool kVector = true;
    static constexpr char first = kLF;
    bool Hit(const char* p, const char* begin, const char*) const {
        return p > begin && p[-1] == kCR;
    }
    template <class Lanes>
    [[gnu::always_inline]] std::uint32_t Hits(const char* p) const {
        const std::uint32_t crBefore = Lanes::Equal(p, kCR) << 1 | std::uint32_t{p[-1] == kCR};
        return Lanes::Equal(p, kLF) & crBefore;
    }
};

// A whole CR LF pair, for the newline texts that are neither LF nor CR.
struct WholePair {
    static constexpr std::size_t kLength = 2;
    static constexpr bool kVector = false;
    static constexpr char first = kCR;
    bool Hit(const char* p, const char*, const char* end) const {
        return end - p >= 2 && p[1] == kLF;
    }
};

// Where the lowest target of `hits` is, or kWidth when there is none: what is written there then
// lands beyond the block, where the next block's bytes overwrite it.
template <std::size_t kWidth>
[[gnu::always_inline]] inline unsigned FirstHit(std::uint32_t hits) {
    return static_cast<unsigned>(
        std::countr_zero(std::uint64_t{hits} | std::uint64_t{1} << kWidth));
}

// The third and later targets of a block, rare in text: copies from `from` on, with each of `hits`
// replaced. Returns how many there were.
template <class Lanes>
[[gnu::always_inline]] inline int ReplaceRest(std::uint32_t hits, std::size_t from, ShortText text,
                                              const char* in, char* out) {
    const int count = std::popcount(hits);
    while (hits != 0) {
        const auto at = static_cast<std::size_t>(std::countr_zero(hits));
        hits &= hits - 1;
        Lanes::Copy(out, in + from);
        out += at - from;
        text.Put(out);
        from = at + 1;
    }
    Lanes::Copy(out, in + from);
    return count;
}

// A block's loads reach this far past its start, and its stores this far past its output.
inline constexpr std::ptrdiff_t kBlockReach = 2 * 32 + 2;
inline constexpr std::size_t kBlockOverwrite = 32 + 3;

// Copies [p, blockEnd) to dst a block of kWidth bytes at a time, each target replaced by `text`,
// while the loads stay before `end`; advances p and dst. The first two targets of a block are
// written with no branch on whether or where they are (most blocks of text hold one or none),
// so the loop's only hard-to-predict branch is the rare third target.
template <class Lanes, class Target>
[[gnu::always_inline]] inline void ReplaceBlocks(const Target& target, const ShortText text,
                                                 const char*& p, const char* blockEnd,
                                                 const char* end, char*& dst) {
    constexpr std::size_t kWidth = Lanes::kWidth;
    static_assert(2 * static_cast<std::ptrdiff_t>(kWidth) + 2 <= kBlockReach);
    const auto sizeChange = static_cast<std::ptrdiff_t>(text.size) - 1;
    const char* in = p;
    char* out = dst;
    while (in < blockEnd && end - in >= kBlockReach) {
        const std::uint32_t hits = target.template Hits<Lanes>(in);
        const std::uint32_t later = hits & (hits - 1);
        const unsigned first = FirstHit<kWidth>(hits);
        const unsigned second = FirstHit<kWidth>(later);
        Lanes::Copy(out, in);
        text.PutAt(out + first);
        Lanes::Copy(out + first + text.size, in + first + 1);
        // Without a first target there is no second either, and it is put at the block's end.
        char* const atSecond =
            out + second + (-static_cast<std::ptrdiff_t>(hits != 0) & sizeChange);
        text.PutAt(atSecond);
        Lanes::Copy(atSecond + text.size, in + second + 1);
        int count = (hits != 0) + (later != 0);
        if ((later & (later - 1)) != 0) [[unlikely]] {
            count +=
                ReplaceRest<Lanes>(later & (later - 1), second + 1, text, in, atSecond + text.size);
        }
        out += static_cast<std::ptrdiff_t>(kWidth) + count * sizeChange;
        in += kWidth;
    }
    p = in;
    dst = out;
}

}  // namespace tarvelin::fast::kernel
