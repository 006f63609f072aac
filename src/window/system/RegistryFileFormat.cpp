/*
 * Turns REGEDIT4 text into a list of lines and back, keeping the raw text of each line beside what
 * could be read from it. Parse splits the text and passes it to ParseLine, which reads value data
 * through ParseData; Text joins the raw parts again, so an unchanged document comes back byte for
 * byte. Find and Set look a value up through FindLine, and Set uses AddKey and EndOfKey to place a
 * new one. Raw text and parsed fields must change together, since lookups see only the fields and
 * Text only the raw part.
 */
#include "RegistryFileFormat.h"

#include <cstdio>

namespace tarvelin {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kBlanks = " \t\r\n";

// Does not depend on the locale and leaves bytes outside A to Z alone, so names that differ only
// in the case of an accented UTF-8 letter stay different.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads the quoted text that starts at text[pos]; only \\ and \" are escapes, any other
// backslash stands for itself. Leaves pos after the closing quote; none when it is missing.
std::optional<std::string> ReadQuoted(std::string_view text, std::size_t& pos) {
    std::string out;
    for (++pos; pos < text.size();) {
        const char c = text[pos++];
        if (c == '"') return out;
        if (c == '\\' && pos < text.size() && (text[pos] == '\\' || text[pos] == '"'))
            out += text[pos++];
        else
            out += c;
    }
    return std::nullopt;
}

// The reverse of ReadQuoted. Without the doubled backslash, a text that ends in one would turn its
// closing quote into an escape. Line breaks pass through unescaped, so callers must keep them out.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + '"';
}

// "61,62,00" with any blanks and line continuations in between; an empty list is allowed.
std::optional<std::string> ParseHexBytes(std::string_view data) {
    std::string bytes;
    int value = 0, digits = 0;
    bool any = false;
    // A byte ends at a comma or at the end of the data, not at a blank: "61 62" counts as three
    // digits by its second 6 and is rejected. A comma with no digits before it, as in "61,,62", is
    // rejected too.
    for (const char c : data) {
        if (c == ',') {
            if (digits == 0) return std::nullopt;
            bytes += static_cast<char>(value);
            value = digits = 0;
        } else if (const int d = HexDigit(c); d >= 0) {
            if (++digits > 2) return std::nullopt;
            value = value * 16 + d;
            any = true;
        } else if (kBlanks.find(c) == std::string_view::npos && c != '\\') {
            return std::nullopt;
        }
    }
    if (digits > 0)
        bytes += static_cast<char>(value);
    else if (any)
        return std::nullopt;  // a trailing comma: the list goes on in the next line
    return bytes;
}

std::string HexBytes(std::string_view bytes) {
    std::string out;
    char buffer[4];
    for (const char c : bytes) {
        if (!out.empty()) out += ',';
        // The cast matters where char is signed: byte e9 would otherwise widen to a negative int
        // and print as ffffffe9, cut off by the small buffer.
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(c));
        out += buffer;
    }
    return out;
}

// The kind stays Other until the data has been read to its end, so each early return means
// unreadable data. Nothing is copied into the value then; the data survives only in the raw text
// of its line.
TRegFileValue ParseData(std::string_view data) {
    TRegFileValue value;
    if (data.starts_with('"')) {
        std::size_t pos = 0;
        auto text = ReadQuoted(data, pos);
        if (text && Trim(data.substr(pos)).empty()) {
            value.kind = TRegFileValue::Kind::String;
            value.text = std::move(*text);
        }
    } else if (StartsWithIgnoringCase(data, "dword:")) {
        const std::string_view digits = data.substr(6);
        // Eight digits fill the 32 bits, and a ninth would overflow. Fewer are accepted:
        // "dword:2a" gives 2 * 16 + 10 = 42.
        if (digits.empty() || digits.size() > 8) return value;
        std::uint32_t number = 0;
        for (const char c : digits) {
            if (HexDigit(c) < 0) return value;
            number = number * 16 + static_cast<std::uint32_t>(HexDigit(c));
        }
        value.kind = TRegFileValue::Kind::Integer;
        value.number = number;
    } else if (StartsWithIgnoringCase(data, "hex(1):")) {
        // A string that holds a line break or a NUL, stored with its terminating NUL.
        if (auto bytes = ParseHexBytes(data.substr(7))) {
            // Takes off one NUL only, the one EncodeRegFileValue adds. A text of "a" and a NUL is
            // stored as 61,00,00 and comes back as 61,00.
            if (bytes->ends_with('\0')) bytes->pop_back();
            value.kind = TRegFileValue::Kind::String;
            value.text = std::move(*bytes);
        }
    }
    return value;
}

bool EndsWithNewline(const std::string& raw) { return raw.ends_with('\n'); }

}  // namespace

std::string EncodeRegFileValue(std::string_view name, const TRegFileValue& value) {
    std::string line = (name.empty() ? std::string("@") : Quote(name)) + "=";
    switch (value.kind) {
        case TRegFileValue::Kind::Integer: {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<unsigned>(value.number));
            return line + buffer;
        }
        case TRegFileValue::Kind::String:
            // The explicit length 3 brings the NUL into the search set; a plain literal would end
            // before it.
            if (value.text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos)
                return line + Quote(value.text);
            return line + "hex(1):" + HexBytes(value.text + '\0');
        case TRegFileValue::Kind::Other:
            break;
    }
    return line + "hex:" + HexBytes(value.text);
}

TRegFileDocument::Line TRegFileDocument::ParseLine(std::string raw) {
    Line line;
    line.raw = std::move(raw);
    // This and the views cut from it point into line.raw, so raw has to be in place before and
    // stay unchanged while they are used.
    const std::string_view text = Trim(line.raw);
    if (text.empty()) return line;
    if (text.front() == '[') {
        if (text.back() == ']') {
            line.kind = Line::Kind::Key;
            line.name = std::string(text.substr(1, text.size() - 2));
        }
        return line;
    }
    std::size_t pos = 0;
    std::string name;
    if (text.front() == '@') {
        pos = 1;
    } else if (text.front() == '"') {
        auto quoted = ReadQuoted(text, pos);
        if (!quoted) return line;
        name = std::move(*quoted);
    } else {
        return line;
    }
    const std::string_view rest = Trim(text.substr(pos));
    if (!rest.starts_with('=')) return line;
    line.kind = Line::Kind::Value;
    line.name = std::move(name);
    line.value = ParseData(Trim(rest.substr(1)));
    return line;
}

TRegFileDocument TRegFileDocument::Parse(std::string_view text) {
    TRegFileDocument document;
    std::size_t pos = 0;
    const auto nextPhysicalLine = [&] {
        const auto end = text.find('\n', pos);
        // The newline stays with its line, so only the last line of a document can lack one. The
        // methods that add lines rely on this.
        const std::size_t length =
            end == std::string_view::npos ? text.size() - pos : end - pos + 1;
        std::string raw(text.substr(pos, length));
        pos += length;
        return raw;
    };
    // A hex list broken after a comma first reads as Other, which lets the inner loop go on.
    // "hex(1):61,\" followed by "00" is joined, parsed again as a whole and becomes the string
    // "a"; the line break inside is skipped as a blank.
    while (pos < text.size()) {
        Line line = ParseLine(nextPhysicalLine());
        // Data other than a quoted string may go on in the next line after a final backslash.
        while (line.kind == Line::Kind::Value && line.value.kind != TRegFileValue::Kind::String &&
               Trim(line.raw).ends_with('\\') && pos < text.size())
            line = ParseLine(line.raw + nextPhysicalLine());
        document.lines_.push_back(std::move(line));
    }
    return document;
}

std::string TRegFileDocument::Text() const {
    std::string text;
    for (const Line& line : lines_) text += line.raw;
    return text;
}

std::string TRegFileDocument::LineEnd() const {
    // The first line that has an end sets the style for added lines, so a CRLF file stays one.
    for (const Line& line : lines_)
        if (EndsWithNewline(line.raw)) return line.raw.ends_with("\r\n") ? "\r\n" : "\n";
    return "\n";
}

bool TRegFileDocument::HasKey(std::string_view key) const { return EndOfKey(key).has_value(); }

// When a key has several sections, the result lies in the last one. Lines of kind Other do not
// move it, so a new value goes above the blank lines and comments that end the section.
std::optional<std::size_t> TRegFileDocument::EndOfKey(std::string_view key) const {
    std::optional<std::size_t> end;
    bool inKey = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Kind::Key) inKey = EqualsIgnoringCase(line.name, key);
        if (inKey && line.kind != Line::Kind::Other) end = i;
    }
    return end;
}

std::optional<std::size_t> TRegFileDocument::FindLine(std::string_view key,
                                                      std::string_view name) const {
    std::optional<std::size_t> found;
    bool inKey = false;
    // Runs to the end instead of stopping at the first match, because the last one counts. Values
    // above the first header belong to no key.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Kind::Key) inKey = EqualsIgnoringCase(line.name, key);
        if (inKey && line.kind == Line::Kind::Value && EqualsIgnoringCase(line.name, name))
            found = i;
    }
    return found;
}

std::optional<TRegFileValue> TRegFileDocument::Find(std::string_view key,
                                                    std::string_view name) const {
    const auto index = FindLine(key, name);
    if (!index) return std::nullopt;
    return lines_[*index].value;
}

void TRegFileDocument::AddKey(std::string_view key) {
    if (HasKey(key)) return;
    const std::string end = LineEnd();
    // An empty document thus becomes the REGEDIT4 line, a blank line and the key's header.
    if (lines_.empty()) {
        lines_.push_back(ParseLine(std::string(kHeader) + end));
    } else if (!EndsWithNewline(lines_.back().raw)) {
        // Without this the next line would be glued to the last one when the text is written and
        // read back.
        lines_.back().raw += end;
    }
    if (!Trim(lines_.back().raw).empty()) lines_.push_back(ParseLine(end));
    lines_.push_back(ParseLine("[" + std::string(key) + "]" + end));
}

void TRegFileDocument::Set(std::string_view key, std::string_view name,
                           const TRegFileValue& value) {
    const std::string encoded = EncodeRegFileValue(name, value);
    if (const auto index = FindLine(key, name)) {
        Line& line = lines_[*index];
        const bool crlf = line.raw.ends_with("\r\n");
        // Replaces the whole raw text, including continuation lines of an old hex list, but keeps
        // the line's own kind of line end.
        line.raw = encoded + (crlf ? "\r\n" : EndsWithNewline(line.raw) ? "\n" : LineEnd());
        line.value = value;
        return;
    }
    AddKey(key);
    // AddKey has just made sure of a header, so there is an index to read. For a key without
    // values it is that header, and the new line follows it directly.
    const std::size_t after = *EndOfKey(key);
    if (!EndsWithNewline(lines_[after].raw)) lines_[after].raw += LineEnd();
    Line line = ParseLine(encoded + LineEnd());
    line.value = value;  // keeps the exact bytes even where the text form is ambiguous
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1, std::move(line));
}

}  // namespace tarvelin
