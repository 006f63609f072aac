#include "Filters.h"

namespace tarvelin::reference {

namespace {

constexpr char kLF = '\n';
constexpr char kCR = '\r';

bool WriteByte(TStream& out, char b) { return out.Write(&b, 1) == 1; }

bool WriteNewline(TStream& out, std::string_view newlineText) {
    // An empty text asks for zero bytes, so a result of zero counts as success and the break is
    // dropped.
    return out.Write(newlineText.data(), newlineText.size()) == newlineText.size();
}

// One source break byte replaced by the newline text; everything else copied.
void ReplaceSingleByte(TStream& in, TStream& out, std::string_view newlineText, char breakByte) {
    char b;
    while (in.Read(&b, 1) == 1) {
        const bool ok = b == breakByte ? WriteNewline(out, newlineText) : WriteByte(out, b);
        if (!ok) return;
    }
}

}  // namespace

void ConvertFromLF(TStream& in, TStream& out, std::string_view newlineText) {
    ReplaceSingleByte(in, out, newlineText, kLF);
}

void ConvertFromCR(TStream& in, TStream& out, std::string_view newlineText) {
    ReplaceSingleByte(in, out, newlineText, kCR);
}

namespace {

// CR LF pairs replaced, holding one CR until the next byte tells; with `loneBreaks` a lone CR and
// a lone LF are breaks too (a held CR is one whatever follows it), else they are data.
void ReplacePairs(TStream& in, TStream& out, std::string_view newlineText, bool loneBreaks) {
    const auto writeLoneCR = [&] {
        return loneBreaks ? WriteNewline(out, newlineText) : WriteByte(out, kCR);
    };
    bool heldCR = false;
    char b;
    while (in.Read(&b, 1) == 1) {
        if (heldCR && b == kLF) {
            if (!WriteNewline(out, newlineText)) break;
            heldCR = false;
        } else if (heldCR) {
            if (!writeLoneCR()) break;
            if (b != kCR) {
                if (!WriteByte(out, b)) break;
                heldCR = false;
            }
        } else if (b == kCR) {
            heldCR = true;
        } else if (!(loneBreaks && b == kLF ? WriteNewline(out, newlineText) : WriteByte(out, b))) {
            break;
        }
    }
    if (heldCR) writeLoneCR();
}

}  // namespace

void ConvertFromCRLF(TStream& in, TStream& out, std::string_view newlineText) {
    ReplacePairs(in, out, newlineText, false);
}

void ConvertFromAny(TStream& in, TStream& out, std::string_view newlineText) {
    ReplacePairs(in, out, newlineText, true);
}

}  // namespace tarvelin::reference
