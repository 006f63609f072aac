#include "FastFilters.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ByteScan.h"

namespace tarvelin::fast {

namespace {

constexpr char kLF = '\n';
constexpr char kCR = '\r';

// Room beyond the bytes a block can produce: window copies and newline stores write a little past
// the cursor and are overwritten by what follows.
constexpr std::size_t kSlack = 2 * scan::kWindow;

// Writes straight into the output's buffer, making room block by block so the buffer grows like
// the byte-wise writer's would instead of being sized for the worst case up front.
class OutputCursor {
  public:
    explicit OutputCursor(TMemoryStream& out)
        : out_(out), offset_(static_cast<std::size_t>(out.Position())) {}
    ~OutputCursor() {
        out_.SetSize(std::max<std::size_t>(offset_, static_cast<std::size_t>(out_.Size())));
        out_.SetPosition(offset_);
    }
    OutputCursor(const OutputCursor&) = delete;
    OutputCursor& operator=(const OutputCursor&) = delete;

    // A pointer at the cursor with at least `bytes` writable bytes behind it.
    char* Room(std::size_t bytes) {
        out_.Reserve(offset_ + bytes + kSlack);
        return out_.Memory() + offset_;
    }
    void MoveTo(const char* dst) { offset_ = static_cast<std::size_t>(dst - out_.Memory()); }

  private:
    TMemoryStream& out_;
    std::size_t offset_;
};

// The unread rest of the input. Its position follows what has been consumed, so it ends where the
// byte-wise reader leaves it.
class InputCursor {
  public:
    explicit InputCursor(TMemoryStream& in)
        : in_(in), p_(in.Memory() + in.Position()), end_(in.Memory() + in.Size()) {}
    ~InputCursor() { in_.SetPosition(static_cast<std::uint64_t>(p_ - in_.Memory())); }
    InputCursor(const InputCursor&) = delete;
    InputCursor& operator=(const InputCursor&) = delete;

    const char*& p() { return p_; }
    const char* end() const { return end_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

  private:
    TMemoryStream& in_;
    const char* p_;
    const char* end_;
};

// Newline texts of up to two bytes are stored as two bytes at once (the slack absorbs the spare
// one); longer ones are rare enough for memcpy.
struct ShortNewline {
    explicit ShortNewline(std::string_view text)
        : b0(text.empty() ? 0 : text[0]), b1(text.size() < 2 ? 0 : text[1]), size(text.size()) {}
    void Put(char*& dst) const {
        dst[0] = b0;
        dst[1] = b1;
        dst += size;
    }
    char b0, b1;
    std::size_t size;
};

struct LongNewline {
    explicit LongNewline(std::string_view text) : text(text) {}
    void Put(char*& dst) const {
        std::memcpy(dst, text.data(), text.size());
        dst += text.size();
    }
    std::string_view text;
};

// Copies [p, blockEnd) to dst and calls onBreak(p, end, dst) at every `breakByte`; onBreak writes
// the replacement and steps past what it consumed, which may lie beyond blockEnd (up to end).
template <class OnBreak>
void CopySplitting(char breakByte, const char*& p, const char* blockEnd, const char* end,
                   char*& dst, const OnBreak& onBreak) {
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(breakByte);
    while (p < blockEnd && static_cast<std::size_t>(end - p) >= scan::kWindow) {
        // The whole window is copied; bytes after the first break are rewritten by what follows.
        const std::uint64_t mask = scan::CopyWindow(dst, p, needle);
        if (mask == 0) {
            p += scan::kWindow;
            dst += scan::kWindow;
            continue;
        }
        const int skip = std::countr_zero(mask);
        p += skip;
        dst += skip;
        onBreak(p, end, dst);
    }
#endif
    while (p < blockEnd) {
        const auto* hit = static_cast<const char*>(std::memchr(p, breakByte, blockEnd - p));
        const char* stop = hit != nullptr ? hit : blockEnd;
        std::memcpy(dst, p, static_cast<std::size_t>(stop - p));
        dst += stop - p;
        p = stop;
        if (hit != nullptr) onBreak(p, end, dst);
    }
}

// Runs CopySplitting block by block; each input byte yields at most `growth` output bytes.
template <class OnBreak>
void ConvertBlocks(TMemoryStream& in, TMemoryStream& out, char breakByte, std::size_t growth,
                   const OnBreak& onBreak) {
    InputCursor src(in);
    OutputCursor cursor(out);
    while (src.left() > 0) {
        const std::size_t block = std::min(src.left(), kBlockSize);
        // A block may run past its end by a window and one pair.
        char* dst = cursor.Room((block + scan::kWindow + 2) * growth);
        CopySplitting(breakByte, src.p(), src.p() + block, src.end(), dst, onBreak);
        cursor.MoveTo(dst);
    }
}

template <class Newline>
void ReplaceEachByte(TMemoryStream& in, TMemoryStream& out, char breakByte, const Newline& newline,
                     std::size_t newlineSize) {
    ConvertBlocks(in, out, breakByte, std::max<std::size_t>(newlineSize, 1),
                  [&newline](const char*& p, const char*, char*& dst) {
                      newline.Put(dst);
                      ++p;
                  });
}

template <class Newline>
void ReplaceEachPair(TMemoryStream& in, TMemoryStream& out, const Newline& newline,
                     std::size_t newlineSize) {
    // A pair becomes newlineSize bytes, every other byte one: per input byte at most this many.
    const std::size_t growth = std::max<std::size_t>((newlineSize + 1) / 2, 1);
    ConvertBlocks(in, out, kCR, growth, [&newline](const char*& p, const char* end, char*& dst) {
        if (end - p >= 2 && p[1] == kLF) {
            newline.Put(dst);
            p += 2;
        } else {
            *dst++ = kCR;  // a lone CR is data; the byte after it is looked at afresh
            ++p;
        }
    });
}

// A one-byte newline in place of a one-byte break: the size stays, so no splitting is needed.
void SubstituteByte(TMemoryStream& in, TMemoryStream& out, char from, char to) {
    InputCursor src(in);
    OutputCursor cursor(out);
    const char*& p = src.p();
    const char* end = src.end();
    char* dst = cursor.Room(src.left());
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(from);
    const __m128i replacement = _mm_set1_epi8(to);
    for (; end - p >= 16; p += 16, dst += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_cmpeq_epi8(v, needle);
        const __m128i mixed =
            _mm_or_si128(_mm_andnot_si128(hit, v), _mm_and_si128(hit, replacement));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), mixed);
    }
#endif
    for (; p < end; ++p, ++dst) *dst = *p == from ? to : *p;
    cursor.MoveTo(dst);
}

void ReplaceSingleByte(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText,
                       char breakByte) {
    if (newlineText.size() == 1) {
        if (newlineText[0] == breakByte) {
            CopyRest(in, out);
        } else {
            SubstituteByte(in, out, breakByte, newlineText[0]);
        }
    } else if (newlineText.size() == 2 || newlineText.empty()) {
        ReplaceEachByte(in, out, breakByte, ShortNewline(newlineText), newlineText.size());
    } else {
        ReplaceEachByte(in, out, breakByte, LongNewline(newlineText), newlineText.size());
    }
}

// The kernels write a little past their cursor, so they may only run where nothing follows it.
// Writing into the middle of an output is left to a scratch stream and a plain Write.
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

}  // namespace

void ConvertFromLF(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText) {
    AtOutputEnd(out, [&](TMemoryStream& o) { ReplaceSingleByte(in, o, newlineText, kLF); });
}

void ConvertFromCR(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText) {
    AtOutputEnd(out, [&](TMemoryStream& o) { ReplaceSingleByte(in, o, newlineText, kCR); });
}

void ConvertFromCRLF(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText) {
    AtOutputEnd(out, [&](TMemoryStream& o) {
        if (newlineText == "\r\n") {
            CopyRest(in, o);  // pairs become pairs and everything else stays: a plain copy
        } else if (newlineText.size() <= 2) {
            ReplaceEachPair(in, o, ShortNewline(newlineText), newlineText.size());
        } else {
            ReplaceEachPair(in, o, LongNewline(newlineText), newlineText.size());
        }
    });
}

void CopyRest(TMemoryStream& in, TMemoryStream& out) {
    InputCursor src(in);
    OutputCursor cursor(out);
    const std::size_t n = src.left();
    char* dst = cursor.Room(n);
    if (n > 0) std::memcpy(dst, src.p(), n);
    src.p() += n;
    cursor.MoveTo(dst + n);
}

}  // namespace tarvelin::fast
