#include "QuotedName.h"

#include <cstdio>

#include "engine/io/Utf8.h"

namespace tarvelin::cli {

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// U+0080 to U+009F in UTF-8: C2 80 to C2 9F.
bool IsC1At(std::string_view name, std::size_t i) {
    return static_cast<unsigned char>(name[i]) == 0xc2 && i + 1 < name.size() &&
           static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(name[i + 1]) <= 0x9f;
}

// A byte of 0x80 to 0x9F outside any UTF-8 sequence is a C1 control to a terminal that takes
// single bytes (0x9B starts an escape sequence there).
bool NeedsQuoting(std::string_view name) {
    if (name.starts_with("$'")) return true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (IsControl(c) || IsC1At(name, i)) return true;
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(name, i);
            if (length == 0 && c <= 0x9f) return true;
            if (length > 0) i += length - 1;
        }
    }
    return false;
}

std::string Hex(unsigned char c) {
    // Room for the backslash, the x, two digits and the closing NUL.
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", c);
    return text;
}

std::string Escaped(unsigned char c) {
    switch (c) {
        case '\a':
            return "\\a";
        case '\b':
            return "\\b";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\v':
            return "\\v";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        case 0x1b:
            return "\\e";
        case '\\':
            return "\\\\";
        case '\'':
            return "\\'";
        default:
            return IsControl(c) ? Hex(c) : std::string(1, static_cast<char>(c));
    }
}

// Every byte of `name` as it stands between $' and ', but quotes and backslashes as they are
// unless `quoting`.
std::string Escapes(std::string_view name, bool quoting) {
    std::string quoted;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const std::size_t length = c >= 0x80 ? Utf8SequenceLength(name, i) : 0;
        if (IsC1At(name, i)) {
            quoted += Hex(0xc2) + Hex(static_cast<unsigned char>(name[++i]));
        } else if (length > 0) {
            quoted.append(name.substr(i, length));
            i += length - 1;
        } else if (c >= 0x80 && c <= 0x9f) {
            quoted += Hex(c);
        } else if (!quoting && (c == '\\' || c == '\'')) {
            quoted += static_cast<char>(c);
        } else {
            quoted += Escaped(c);
        }
    }
    return quoted;
}

}  // namespace

std::string QuotedName(std::string_view name) {
    if (!NeedsQuoting(name)) return std::string(name);
    return "$'" + Escapes(name, true) + "'";
}

std::string EscapedControls(std::string_view text) { return Escapes(text, false); }

}  // namespace tarvelin::cli
