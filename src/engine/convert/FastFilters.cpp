#include "FastFilters.h"

#include <algorithm>
#include <cstring>

#include "ByteScan.h"
#include "KernelSet.h"
#include "MemoryCursors.h"
#include "ParallelConvert.h"
#include "ReplaceKernel.h"
#include "engine/io/Exceptions.h"

namespace tarvelin::fast {

namespace {

using namespace kernel;

#if TARVELIN_SSE2
// Each loop is a function of its own, so that it has the registers to itself.
template <std::size_t kSize, class Target>
[[gnu::noinline]] void ReplaceBlocksSse2(const Target& target, const FixedText<kSize> text,
                                         const char*& p, const char* blockEnd, const char* end,
                                         char*& dst) {
    ReplaceBlocks<Sse2Lanes>(target, text, p, blockEnd, end, dst);
}
#endif

#if TARVELIN_AVX2
template <std::size_t kSize, class Target>
TARVELIN_AVX2_TARGET void ReplaceBlocksAvx2(const Target& target, const FixedText<kSize> text,
                                            const char*& p, const char* blockEnd, const char* end,
                                            char*& dst) {
    ReplaceBlocks<Avx2Lanes>(target, text, p, blockEnd, end, dst);
}
#endif

#if TARVELIN_SSE2
// The vector loop of the active kernel set for a text of kSize bytes.
template <std::size_t kSize, class Target>
void ReplaceVectorBlocks(const Target& target, const ShortText& text, const char*& p,
                         const char* blockEnd, const char* end, char*& dst) {
    const FixedText<kSize> fixed(text);
    switch (ActiveKernelSet()) {
        case KernelSet::Avx2:
#if TARVELIN_AVX2
            ReplaceBlocksAvx2(target, fixed, p, blockEnd, end, dst);
#endif
            break;
        case KernelSet::Sse2:
            ReplaceBlocksSse2(target, fixed, p, blockEnd, end, dst);
            break;
        case KernelSet::Portable:
            break;
    }
}

// The vector loops leave the last bytes to the byte loops.
template <class Target>
void ReplaceVectorBlocks(const Target& target, const ShortText& text, const char*& p,
                         const char* blockEnd, const char* end, char*& dst) {
    switch (text.size) {
        case 0:
            return ReplaceVectorBlocks<0>(target, text, p, blockEnd, end, dst);
        case 1:
            return ReplaceVectorBlocks<1>(target, text, p, blockEnd, end, dst);
        default:
            return ReplaceVectorBlocks<2>(target, text, p, blockEnd, end, dst);
    }
}
#endif

// Copies [p, blockEnd) to dst with every target replaced by `text`. A target that starts before
// blockEnd is taken whole, and the vector loop may go up to a block beyond blockEnd.
template <class Target, class Text>
void ReplaceTargets(const Target& target, const Text& text, const char* begin, const char*& p,
                    const char* blockEnd, const char* end, char*& dst) {
#if TARVELIN_SSE2
    if constexpr (Target::kVector && Text::kShort) {
        if (p == begin && p < blockEnd) {
            // The first byte is never a target's second half; copying it lets blocks look back.
            if (IsCandidate(target, *p) && target.Hit(p, begin, end)) {
                text.Put(dst);
            } else {
                *dst++ = *p;
            }
            ++p;
        }
        ReplaceVectorBlocks(target, text, p, blockEnd, end, dst);
    }
#endif
    while (p < blockEnd) {
        const char* hit = NextCandidate(target, p, blockEnd);
        const char* stop = hit != nullptr ? hit : blockEnd;
        std::memcpy(dst, p, static_cast<std::size_t>(stop - p));
        dst += stop - p;
        p = stop;
        if (hit == nullptr) break;
        if (target.Hit(p, begin, end)) {
            text.Put(dst);
            p += Target::kLength;
        } else {
            *dst++ = *p++;  // a lone CR is data; the byte after it is looked at afresh
        }
    }
}

// Runs ReplaceTargets block by block; each input byte yields at most `growth` output bytes.
template <class Target, class Text>
void ConvertBlocks(TMemoryStream& in, TMemoryStream& out, const Target& target, const Text& text,
                   std::size_t growth) {
    InputCursor src(in);
    OutputCursor cursor(out);
    while (src.left() > 0) {
        const std::size_t block = std::min(src.left(), kBlockSize);
        char* dst = cursor.Room((block + 2 * kSlack) * growth);
        ReplaceTargets(target, text, src.begin(), src.p(), src.p() + block, src.end(), dst);
        cursor.MoveTo(dst);
    }
}

// Converts [begin, end) to dst like ReplaceTargets, but writes nothing past the output's end, so
// that the chunks of a parallel run can be written side by side. Only for texts of one or two
// bytes: then each input byte gives at least half a byte, and the last kTail input bytes, which
// the kernel's overreach could pass, go through a scratch buffer.
template <class Target>
char* ReplaceTargetsInRange(const Target& target, const ShortText& text, const char* begin,
                            const char* end, char* dst) {
    constexpr std::size_t kTail = 256;
    // The vector loop stops less than a block past its end, so over a hundred output bytes are
    // still to come, more than it writes past its cursor.
    static_assert((kTail - kBlockReach) / 2 > kSlack && kSlack > kBlockOverwrite);
    const char* p = begin;
    if (static_cast<std::size_t>(end - begin) > kTail) {
        ReplaceTargets(target, text, begin, p, end - kTail, end, dst);
    }
    char scratch[2 * kTail + 2 * kSlack];
    char* tail = scratch;
    ReplaceTargets(target, text, begin, p, end, end, tail);
    const auto tailSize = static_cast<std::size_t>(tail - scratch);
    if (tailSize > 0) std::memcpy(dst, scratch, tailSize);
    return dst + tailSize;
}

// Converts by several threads when the input is long enough, else block by block.
template <class Target>
void ConvertAll(TMemoryStream& in, TMemoryStream& out, const Target& target, std::string_view text,
                const BreakChange& change, std::size_t growth) {
    const ShortText shortText(text);
    const auto range = [&](const char* begin, const char* end, char* dst) {
        return ReplaceTargetsInRange(target, shortText, begin, end, dst);
    };
    if (change.newlineSize != 0 && ConvertInParallel(in, out, change, range)) return;
    ConvertBlocks(in, out, target, shortText, growth);
}

// Writes [p, end) to dst with every `from` byte replaced by `to`; returns the output end.
char* SubstituteInRange(const char* p, const char* end, char* dst, char from, char to) {
#if TARVELIN_SSE2
    if (scan::UseVectors()) {
        const __m128i replacement = _mm_set1_epi8(to);
        for (; static_cast<std::size_t>(end - p) >= scan::kChunk; p += scan::kChunk) {
            const __m128i v = scan::Load(p);
            const __m128i hit = scan::Equal(v, from);
            scan::Store(dst,
                        _mm_or_si128(_mm_andnot_si128(hit, v), _mm_and_si128(hit, replacement)));
            dst += scan::kChunk;
        }
    }
#endif
    for (; p < end; ++p) *dst++ = *p == from ? to : *p;
    return dst;
}

// A one-byte text in place of a one-byte break: the size stays, so nothing needs splitting.
void SubstituteByte(TMemoryStream& in, TMemoryStream& out, char from, char to) {
    const auto range = [from, to](const char* begin, const char* end, char* dst) {
        return SubstituteInRange(begin, end, dst, from, to);
    };
    if (ConvertInParallel(in, out, {from, false, 1}, range)) return;
    InputCursor src(in);
    OutputCursor cursor(out);
    char* dst = cursor.Room(src.left());
    cursor.MoveTo(SubstituteInRange(src.p(), src.end(), dst, from, to));
    src.p() = src.end();
}

void ReplaceSingleByte(TMemoryStream& in, TMemoryStream& out, std::string_view text,
                       char breakByte) {
    const std::size_t growth = std::max<std::size_t>(text.size(), 1);
    if (text.size() == 1 && text[0] == breakByte) {
        CopyRest(in, out);
    } else if (text.size() == 1) {
        SubstituteByte(in, out, breakByte, text[0]);
    } else if (text.size() == 2 || text.empty()) {
        ConvertAll(in, out, EveryByte{breakByte}, text, {breakByte, false, text.size()}, growth);
    } else {
        ConvertBlocks(in, out, EveryByte{breakByte}, LongText(text), growth);
    }
}

void ReplacePairs(TMemoryStream& in, TMemoryStream& out, std::string_view text) {
    // A pair becomes text.size() bytes, every other byte one: per input byte at most this many.
    const std::size_t growth = std::max<std::size_t>((text.size() + 1) / 2, 1);
    if (text == "\r\n") {
        CopyRest(in, out);  // pairs stay pairs and everything else stays: a plain copy
    } else if (text == "\n") {
        ConvertAll(in, out, CRBeforeLF{}, "", {kCR, true, 1}, 1);
    } else if (text == "\r") {
        ConvertAll(in, out, LFAfterCR{}, "", {kCR, true, 1}, 1);
    } else if (text.size() <= 2) {
        ConvertAll(in, out, WholePair{}, text, {kCR, true, text.size()}, growth);
    } else {
        ConvertBlocks(in, out, WholePair{}, LongText(text), growth);
    }
}

// The first cut at or after `at` that falls between no CR and its LF.
const char* CutBetweenPairs(const char* at, const char* begin, const char* end) {
    if (at > begin && at < end && at[-1] == kCR && *at == kLF) ++at;
    return at;
}

// Any break to a one-byte text: the CRs of the pairs go (CR LF to LF) or their LFs (CR LF to
// CR), and the bytes written are run through once more, while still in the cache, to turn the
// lone breaks of the other kind into the text.
char* RemoveThenSubstitute(const char* begin, const char* end, char* dst, char text) {
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    while (begin < end) {
        const char* stop =
            CutBetweenPairs(begin + std::min<std::size_t>(kPiece, end - begin), begin, end);
        char* const written = dst;
        dst = text == kLF
                  ? ReplaceTargetsInRange(Sparse<CRBeforeLF>{}, ShortText(""), begin, stop, dst)
                  : ReplaceTargetsInRange(Sparse<LFAfterCR>{}, ShortText(""), begin, stop, dst);
        // Most pieces have no lone break of the other kind left: a search skips the pass.
        const char other = text == kLF ? kCR : kLF;
        auto* lone = static_cast<char*>(std::memchr(written, other, dst - written));
        if (lone != nullptr) SubstituteInRange(lone, dst, lone, other, text);
        begin = stop;
    }
    return dst;
}

// Every break of [begin, end) as `text`, writing nothing past the output's end. No cut may fall
// between a CR and its LF: a CR at the end is a lone one.
char* ReplaceAnyInRange(std::string_view text, const char* begin, const char* end, char* dst) {
    if (text == "\r\n")
        return ReplaceTargetsInRange(Sparse<LoneBreak>{}, ShortText(text), begin, end, dst);
    if (text == "\n" || text == "\r") return RemoveThenSubstitute(begin, end, dst, text[0]);
    // Texts the program never writes, only the filters' interface allows.
    for (const char* p = begin; p < end; ++p) {
        if (*p != kCR && *p != kLF) {
            *dst++ = *p;
            continue;
        }
        if (*p == kCR && end - p >= 2 && p[1] == kLF) ++p;
        if (!text.empty()) std::memcpy(dst, text.data(), text.size());
        dst += text.size();
    }
    return dst;
}

// Each input byte gives at most max(text size, 1) bytes: a lone break becomes the text, and a
// pair, two bytes, becomes it too.
void ReplaceAny(TMemoryStream& in, TMemoryStream& out, std::string_view text) {
    const auto range = [text](const char* begin, const char* end, char* dst) {
        return ReplaceAnyInRange(text, begin, end, dst);
    };
    if (!text.empty() && ConvertInParallel(in, out, {kCR, true, text.size(), true}, range)) return;
    const std::size_t growth = std::max<std::size_t>(text.size(), 1);
    InputCursor src(in);
    OutputCursor cursor(out);
    while (src.left() > 0) {
        const char* stop =
            CutBetweenPairs(src.p() + std::min(src.left(), kBlockSize), src.begin(), src.end());
        char* dst = cursor.Room(static_cast<std::size_t>(stop - src.p()) * growth);
        cursor.MoveTo(range(src.p(), stop, dst));
        src.p() = stop;
    }
}

// The kernels write a little past their cursor, so they may only run where nothing follows it.
// Writing into the middle of an output goes through a scratch stream and a plain Write.
template <class Convert>
void AtOutputEnd(TMemoryStream& out, const Convert& convert) {
    if (out.Position() == out.Size()) {
        convert(out);
        return;
    }
    TMemoryStream scratch;
    convert(scratch);
    out.Write(scratch.Memory(), static_cast<std::size_t>(scratch.Size()));
}

char* CopyRange(const char* begin, const char* end, char* dst) {
    const auto n = static_cast<std::size_t>(end - begin);
    if (n > 0) std::memcpy(dst, begin, n);
    return dst + n;
}

}  // namespace

RangeConverter RangeConverterFor(DetectedBreak source, std::string_view newlineText) {
    if (newlineText.empty() || newlineText.size() > 2)
        throw EArgumentError("A newline text of one or two bytes is needed");
    if (source == DetectedBreak::Any)
        return [newlineText](const char* begin, const char* end, char* dst) {
            return ReplaceAnyInRange(newlineText, begin, end, dst);
        };
    if (source == DetectedBreak::None || BreakText(source) == newlineText) return CopyRange;
    const ShortText text(newlineText);
    if (source == DetectedBreak::CRLF) {
        if (newlineText == "\n")
            return [](const char* begin, const char* end, char* dst) {
                return ReplaceTargetsInRange(CRBeforeLF{}, ShortText(""), begin, end, dst);
            };
        if (newlineText == "\r")
            return [](const char* begin, const char* end, char* dst) {
                return ReplaceTargetsInRange(LFAfterCR{}, ShortText(""), begin, end, dst);
            };
        return [text](const char* begin, const char* end, char* dst) {
            return ReplaceTargetsInRange(WholePair{}, text, begin, end, dst);
        };
    }
    const char breakByte = source == DetectedBreak::LF ? kLF : kCR;
    if (newlineText.size() == 1)
        return [breakByte, to = newlineText[0]](const char* begin, const char* end, char* dst) {
            return SubstituteInRange(begin, end, dst, breakByte, to);
        };
    return [breakByte, text](const char* begin, const char* end, char* dst) {
        return ReplaceTargetsInRange(EveryByte{breakByte}, text, begin, end, dst);
    };
}

void ConvertFromLF(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText) {
    AtOutputEnd(out, [&](TMemoryStream& o) { ReplaceSingleByte(in, o, newlineText, kLF); });
}

void ConvertFromCR(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText) {
    AtOutputEnd(out, [&](TMemoryStream& o) { ReplaceSingleByte(in, o, newlineText, kCR); });
}

void ConvertFromCRLF(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText) {
    AtOutputEnd(out, [&](TMemoryStream& o) { ReplacePairs(in, o, newlineText); });
}

void ConvertFromAny(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText) {
    AtOutputEnd(out, [&](TMemoryStream& o) { ReplaceAny(in, o, newlineText); });
}

void CopyRest(TMemoryStream& in, TMemoryStream& out) {
    if (ConvertInParallel(in, out, {kLF, false, 1}, CopyRange)) return;
    InputCursor src(in);
    OutputCursor cursor(out);
    const std::size_t n = src.left();
    char* dst = cursor.Room(n);
    if (n > 0) std::memcpy(dst, src.p(), n);
    src.p() += n;
    cursor.MoveTo(dst + n);
}

}  // namespace tarvelin::fast
