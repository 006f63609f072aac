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

// A lone CR or a lone LF, each made a pair when any break becomes CR LF (a pair stays as it is).
// Reads one byte before and one past the vector, so, like LFAfterCR, the loops never start at
// the first input byte.
struct LoneBreak {
    static constexpr std::size_t kLength = 1;
    static constexpr bool kVector = true;
    static bool Candidate(char c) { return c == kCR || c == kLF; }
    bool Hit(const char* p, const char* begin, const char* end) const {
        return *p == kLF ? !(p > begin && p[-1] == kCR) : !(end - p >= 2 && p[1] == kLF);
    }
    template <class Lanes>
    [[gnu::always_inline]] std::uint32_t Hits(const char* p) const {
        const std::uint32_t cr = Lanes::Equal(p, kCR);
        const std::uint32_t lf = Lanes::Equal(p, kLF);
        const std::uint32_t crBefore = cr << 1 | std::uint32_t{p[-1] == kCR};
        const std::uint32_t lfNext = lf >> 1 | std::uint32_t{p[Lanes::kWidth] == kLF}
                                                   << (Lanes::kWidth - 1);
        return (lf & ~crBefore) | (cr & ~lfNext);
    }
};

// A target that --from=any replaces, where most texts hold few or none: a text in one style
// mostly is in the target's already. The block loop first looks at four blocks together and
// copies them whole where none holds a target (ReplaceBlocks).
template <class Target>
struct Sparse : Target {
    static constexpr bool kSparse = true;
};

// Where the next byte that may start a target is, at or after p, or nullptr. Targets start with
// `first`, except LoneBreak's, which start with either break byte.
template <class Target>
const char* NextCandidate(const Target& target, const char* p, const char* end) {
    if constexpr (requires { Target::Candidate('\n'); }) {
        const char* found = scan::FindBreakByte(p, end);
        return found == end ? nullptr : found;
    } else {
        return static_cast<const char*>(
            std::memchr(p, target.first, static_cast<std::size_t>(end - p)));
    }
}
template <class Target>
bool IsCandidate(const Target& target, char c) {
    if constexpr (requires { Target::Candidate(c); }) {
        return Target::Candidate(c);
    } else {
        return c == target.first;
    }
}

// A whole CR LF pair, for the newline texts that are neither LF nor CR.
struct WholePair {
    static constexpr std::size_t kLength = 2;
    static constexpr bool kVector = false;
    static constexpr char first = kCR;
    bool Hit(const char* p, const char*, const char* end) const {
        return end - p >= 2 && p[1] == kLF;
    }
};

// Where the lowest target of `hits` is, or kWidth (32) when there is none: what is written there
// then lands beyond the block, where the next block's bytes overwrite it. (A tzcnt, or a bsf and
// a conditional move: no branch.)
template <std::size_t kWidth>
[[gnu::always_inline]] inline unsigned FirstHit(std::uint32_t hits) {
    static_assert(kWidth == 32);
#if defined(__x86_64__)
    return static_cast<unsigned>(std::countr_zero(std::uint64_t{hits} | std::uint64_t{1} << 32));
#else
    return static_cast<unsigned>(std::countr_zero(hits));
#endif
}

// The newline text as the vector loop writes it: kSize bytes (0 to 2), stored as two at once.
// The size is part of the type, so that the loop keeps few values in registers (only eight on
// 32-bit x86).
template <std::size_t kSize>
struct FixedText {
    static_assert(kSize <= 2);
    explicit FixedText(const ShortText& text) {
        const char bytes[2] = {text.b0, text.b1};
        std::memcpy(&pair, bytes, 2);
    }
    void PutAt(char* dst) const {
        if constexpr (kSize > 0) std::memcpy(dst, &pair, 2);
    }
    std::uint16_t pair;
};

// The third and later targets of a block, rare in text: copies from `from` on, with each of `hits`
// replaced. Returns how many there were.
template <class Lanes, std::size_t kSize>
[[gnu::always_inline]] inline int ReplaceRest(std::uint32_t hits, std::size_t from,
                                              FixedText<kSize> text, const char* in, char* out) {
    const int count = std::popcount(hits);
    while (hits != 0) {
        const auto at = static_cast<std::size_t>(std::countr_zero(hits));
        hits &= hits - 1;
        Lanes::Copy(out, in + from);
        out += at - from;
        text.PutAt(out);
        out += kSize;
        from = at + 1;
    }
    Lanes::Copy(out, in + from);
    return count;
}

// A block's loads reach this far past its start, and its stores this far past its output.
inline constexpr std::ptrdiff_t kBlockReach = 2 * 32 + 2;
inline constexpr std::size_t kBlockOverwrite = 32 + 3;

// One block of kWidth bytes from `in` to `out`, each of its targets `hits` replaced by `text`;
// returns how many output bytes it gave. The first two targets are written with no branch on
// whether or where they are (most blocks of text hold one or none), so the only hard-to-predict
// branch is the rare third target.
template <class Lanes, std::size_t kSize>
[[gnu::always_inline]] inline std::ptrdiff_t ReplaceBlock(std::uint32_t hits,
                                                          const FixedText<kSize> text,
                                                          const char* in, char* out) {
    constexpr std::size_t kWidth = Lanes::kWidth;
    constexpr auto kSizeChange = static_cast<std::ptrdiff_t>(kSize) - 1;
    const std::uint32_t later = hits & (hits - 1);
    const unsigned first = FirstHit<kWidth>(hits);
    const unsigned second = FirstHit<kWidth>(later);
    Lanes::Copy(out, in);
    text.PutAt(out + first);
    Lanes::Copy(out + first + kSize, in + first + 1);
    // Without a first target there is no second either, and it is put at the block's end.
    char* const atSecond = out + second + (-static_cast<std::ptrdiff_t>(hits != 0) & kSizeChange);
    text.PutAt(atSecond);
    Lanes::Copy(atSecond + kSize, in + second + 1);
    int count = (hits != 0) + (later != 0);
    if ((later & (later - 1)) != 0) [[unlikely]] {
        count += ReplaceRest<Lanes>(later & (later - 1), second + 1, text, in, atSecond + kSize);
    }
    return static_cast<std::ptrdiff_t>(kWidth) + count * kSizeChange;
}

// Copies [p, blockEnd) to dst a block of kWidth bytes at a time, each target replaced by `text`,
// while the loads stay before `end`; advances p and dst. For Sparse targets four blocks are
// looked at together first and copied whole where none holds a target: without that a text with
// no target at all ran at a fifth of memcpy's speed. A branch per four blocks predicts well in
// such texts and in texts with a target on most lines, where a branch per block would not; the
// other filters, whose texts have a target on most lines, go without it (it cost them a tenth).
template <class Lanes, std::size_t kSize, class Target>
[[gnu::always_inline]] inline void ReplaceBlocks(const Target& target, const FixedText<kSize> text,
                                                 const char*& p, const char* blockEnd,
                                                 const char* end, char*& dst) {
    constexpr std::size_t kWidth = Lanes::kWidth;
    constexpr auto kGroup = static_cast<std::ptrdiff_t>(4 * kWidth);
    static_assert(2 * static_cast<std::ptrdiff_t>(kWidth) + 2 <= kBlockReach);
    const char* in = p;
    char* out = dst;
    constexpr bool kSkipGroups = requires { Target::kSparse; };
    constexpr std::ptrdiff_t kGroupReach =
        kBlockReach + kGroup - static_cast<std::ptrdiff_t>(kWidth);
    while (kSkipGroups && blockEnd - in >= kGroup && end - in >= kGroupReach) {
        const std::uint32_t h0 = target.template Hits<Lanes>(in);
        const std::uint32_t h1 = target.template Hits<Lanes>(in + kWidth);
        const std::uint32_t h2 = target.template Hits<Lanes>(in + 2 * kWidth);
        const std::uint32_t h3 = target.template Hits<Lanes>(in + 3 * kWidth);
        bool quiet = (h0 | h1 | h2 | h3) == 0;
        if constexpr (!requires { Target::Candidate('\n'); }) {
            // A group without the targets' first byte, cheaper to see, holds none either.
            quiet =
                quiet || (Lanes::Equal(in, target.first) | Lanes::Equal(in + kWidth, target.first) |
                          Lanes::Equal(in + 2 * kWidth, target.first) |
                          Lanes::Equal(in + 3 * kWidth, target.first)) == 0;
        }
        if (quiet) {
            for (std::size_t i = 0; i < 4; ++i) Lanes::Copy(out + i * kWidth, in + i * kWidth);
            out += kGroup;
        } else {
            out += ReplaceBlock<Lanes>(h0, text, in, out);
            out += ReplaceBlock<Lanes>(h1, text, in + kWidth, out);
            out += ReplaceBlock<Lanes>(h2, text, in + 2 * kWidth, out);
            out += ReplaceBlock<Lanes>(h3, text, in + 3 * kWidth, out);
        }
        in += kGroup;
    }
    while (in < blockEnd && end - in >= kBlockReach) {
        out += ReplaceBlock<Lanes>(target.template Hits<Lanes>(in), text, in, out);
        in += kWidth;
    }
    p = in;
    dst = out;
}

}  // namespace tarvelin::fast::kernel
