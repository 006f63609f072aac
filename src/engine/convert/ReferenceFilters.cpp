#include "Filters.h"

namespace tarvelin::reference {

namespace {

constexpr char kLF = '\n';
constexpr char kCR = '\r';

bool WriteByte(TStream& out, char b) { return out.Write(&b, 1) == 1; }

bool WriteNewline(TStream& out, std::string_view newlineText) {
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

void ConvertFromCRLF(TStream& in, TStream& out, std::string_view newlineText) {
    bool heldCR = false;
    char b;
    while (in.Read(&b, 1) == 1) {
        if (heldCR && b == kLF) {
            if (!WriteNewline(out, newlineText)) break;
            heldCR = false;
        } else if (heldCR) {
            if (!WriteByte(out, kCR)) break;
            if (b != kCR) {
                if (!WriteByte(out, b)) break;
                heldCR = false;
            }
        } else if (b == kCR) {
            heldCR = true;
        } else if (!WriteByte(out, b)) {
            break;
        }
    }
    if (heldCR) WriteByte(out, kCR);
}

// A held CR is a break whatever follows it; the LF right after it is part of it.
void ConvertFromAny(TStream& in, TStream& out, std::string_view newlineText) {
    bool heldCR = false;
    char b;
    while (in.Read(&b, 1) == 1) {
        if (heldCR && b == kLF) {
            if (!WriteNewline(out, newlineText)) break;
            heldCR = false;
        } else if (heldCR) {
            if (!WriteNewline(out, newlineText)) break;
            if (b != kCR) {
                if (!WriteByte(out, b)) break;
                heldCR = false;
            }
        } else if (b == kCR) {
            heldCR = true;
        } else if (b == kLF) {
            if (!WriteNewline(out, newlineText)) break;
        } else if (!WriteByte(out, b)) {
            break;
        }
    }
    if (heldCR) WriteNewline(out, newlineText);
}

}  // namespace tarvelin::reference
