#include "QuotedName.h"

#include <cstdio>

namespace tarvelin::cli {

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// U+0080 to U+009F in UTF-8: C2 80 to C2 9F.
bool IsC1At(std::string_view name, std::size_t i) {
    return static_cast<unsigned char>(name[i]) == 0xc2 && i + 1 < name.size() &&
           static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(name[i + 1]) <= 0x9f;
}

bool NeedsQuoting(std::string_view name) {
    if (name.starts_with("$'")) return true;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (IsControl(static_cast<unsigned char>(name[i])) || IsC1At(name, i)) return true;
    return false;
}

std::string Hex(unsigned char c) {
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

}  // namespace

std::string QuotedName(std::string_view name) {
    if (!NeedsQuoting(name)) return std::string(name);
    std::string quoted = "$'";
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (IsC1At(name, i)) {
            quoted += Hex(0xc2) + Hex(static_cast<unsigned char>(name[++i]));
        } else {
            quoted += Escaped(static_cast<unsigned char>(name[i]));
        }
    }
    return quoted + "'";
}

}  // namespace tarvelin::cli
