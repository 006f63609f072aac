#include "FastFilters.h"

#include <algorithm>
#include <cstring>

namespace tarvelin::fast {

namespace {

// Writes straight into the output's buffer, which is grown once to the worst case up front.
class OutputCursor {
public:
    OutputCursor(TMemoryStream& out, std::size_t maxBytes) : out_(out) {
        start_ = static_cast<std::size_t>(out.Position());
        out.Reserve(start_ + maxBytes);
        dst_ = out.Memory() + start_;
    }
    ~OutputCursor() {
        const std::size_t end = static_cast<std::size_t>(dst_ - out_.Memory());
        out_.SetSize(std::max<std::size_t>(end, static_cast<std::size_t>(out_.Size())));
        out_.SetPosition(end);
    }
    OutputCursor(const OutputCursor&) = delete;
    OutputCursor& operator=(const OutputCursor&) = delete;

    void Put(const char* p, std::size_t n) {
        std::memcpy(dst_, p, n);
        dst_ += n;
    }
    void Put(std::string_view text) {
        if (text.size() == 1) {
            *dst_++ = text[0];
        } else {
            Put(text.data(), text.size());
        }
    }

private:
    TMemoryStream& out_;
    std::size_t start_;
    char* dst_;
};

struct InputRange {
    const char* p;
    const char* end;
};

InputRange TakeRest(TMemoryStream& in) {
    const char* base = in.Memory();
    InputRange range{base + in.Position(), base + in.Size()};
    in.SetPosition(in.Size());
    return range;
}

void ReplaceSingleByte(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText,
                       char breakByte) {
    auto [p, end] = TakeRest(in);
    const std::size_t length = static_cast<std::size_t>(end - p);
    OutputCursor dst(out, length * std::max<std::size_t>(newlineText.size(), 1));
    while (p < end) {
        const auto* hit = static_cast<const char*>(std::memchr(p, breakByte, end - p));
        if (hit == nullptr) {
            dst.Put(p, static_cast<std::size_t>(end - p));
            break;
        }
        dst.Put(p, static_cast<std::size_t>(hit - p));
        dst.Put(newlineText);
        p = hit + 1;
    }
}

}  // namespace

void ConvertFromLF(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText) {
    ReplaceSingleByte(in, out, newlineText, '\n');
}

void ConvertFromCR(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText) {
    ReplaceSingleByte(in, out, newlineText, '\r');
}

void ConvertFromCRLF(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText) {
    auto [p, end] = TakeRest(in);
    // A pair shrinks to at most two bytes and every other byte is copied: never longer.
    OutputCursor dst(out, static_cast<std::size_t>(end - p));
    while (p < end) {
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
        if (cr == nullptr) {
            dst.Put(p, static_cast<std::size_t>(end - p));
            break;
        }
        dst.Put(p, static_cast<std::size_t>(cr - p));
        if (cr + 1 < end && cr[1] == '\n') {
            dst.Put(newlineText);
            p = cr + 2;
        } else {
            dst.Put(cr, 1);  // a lone CR is data; the byte after it is looked at afresh
            p = cr + 1;
        }
    }
}

void CopyRest(TMemoryStream& in, TMemoryStream& out) {
    auto [p, end] = TakeRest(in);
    OutputCursor dst(out, static_cast<std::size_t>(end - p));
    dst.Put(p, static_cast<std::size_t>(end - p));
}

}  // namespace tarvelin::fast
