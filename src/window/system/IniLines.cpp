/*
 * Finds the section headers and entries of an INI text as byte offsets and rebuilds the text from
 * them. SplitIniLines makes the list, PlainValueBytes reads one entry's value through its offsets,
 * and IniText copies the text while leaving out lines or replacing values. The offsets hold only
 * for the very text that was split, so the same text must be passed along with its lines.
 */
#include "IniLines.h"

namespace tarvelin {

namespace {

bool IsBreak(char c) { return c == '\n' || c == '\r'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Where the line break at `at` ends; "\r\n" counts as one.
std::size_t AfterBreak(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
    return at + 1;
}

}  // namespace

std::optional<std::vector<IniLine>> SplitIniLines(std::string_view text) {
    std::vector<IniLine> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t i = begin;
        while (i < text.size() && IsBlank(text[i])) ++i;
        const char first = i < text.size() ? text[i] : '\n';
        bool quoted = false;
        std::size_t equals = std::string_view::npos;
        std::size_t contentEnd = std::string_view::npos;
        // A comment, whole-line or after a value, runs to the line break whatever it holds.
        for (; i < text.size() && !IsBreak(text[i]); ++i) {
            const char c = text[i];
            // In `a="x;y";z` the first semicolon is inside quotes and belongs to the value; the
            // second, at offset 7, ends it.
            if (c == ';' && !quoted) {
                contentEnd = i;
                while (i < text.size() && !IsBreak(text[i])) ++i;
                break;
            }
            // The escaped character is skipped, so that `\"` neither opens nor closes a quote.
            if (c == '\\') {
                if (i + 1 == text.size() || IsBreak(text[i + 1])) return std::nullopt;
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == '=' && !quoted && equals == std::string_view::npos) {
                equals = i;
            }
        }
        if (quoted) return std::nullopt;
        if (contentEnd == std::string_view::npos) contentEnd = i;
        const std::size_t end = AfterBreak(text, i);
        // The first character that is not blank decides: "[a=b]" is a section despite its "=". A
        // line that is neither kind is left out of the list, yet IniText still copies it.
        if (first == '[')
            lines.push_back({IniLine::Kind::Section, begin, end, 0, 0});
        else if (equals != std::string_view::npos)
            lines.push_back({IniLine::Kind::Entry, begin, end, equals, contentEnd});
        begin = end;
    }
    return lines;
}

// A name with nothing after its "=" gives an empty string, not none. `"a, b"` gives the bytes
// between the quotes, while the same text unquoted gives none, as its comma makes a list.
std::optional<std::string> PlainValueBytes(std::string_view text, const IniLine& entry) {
    if (entry.kind != IniLine::Kind::Entry) return std::nullopt;
    std::string_view value =
        Trimmed(text.substr(entry.equals + 1, entry.valueEnd - entry.equals - 1));
    if (!value.empty() && value.front() == '"') {
        if (value.size() < 2 || value.back() != '"') return std::nullopt;
        value = value.substr(1, value.size() - 2);
        if (value.find_first_of("\"\\") != std::string_view::npos) return std::nullopt;
    } else if (value.find_first_of("\"\\,") != std::string_view::npos) {
        return std::nullopt;
    }
    // "@ByteArray(...)" and the like are Qt's types, quoted or not.
    if (!value.empty() && value.front() == '@') return std::nullopt;
    return std::string(value);
}

// `lines` must be in text order, and `dropped`, unless empty, as long as `lines`. With mark "L",
// "[g]\na=1\nb=2 ;c\n" becomes "[g]\na=L1\nb=L2;c\n": the section is index 0, and the blank before
// the comment goes with the value.
std::string IniText(std::string_view text, const std::vector<IniLine>& lines,
                    const std::vector<bool>& dropped, const std::string& mark) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine& line = lines[i];
        // The gap before a line holds its unlisted neighbours, such as comments and blank lines,
        // which stay even when the line itself is dropped.
        out.append(text.substr(copied, line.begin - copied));
        copied = line.end;
        if (!dropped.empty() && dropped[i]) continue;
        if (mark.empty() || line.kind != IniLine::Kind::Entry) {
            out.append(text.substr(line.begin, line.end - line.begin));
        } else {
            out.append(text.substr(line.begin, line.equals + 1 - line.begin));
            out += mark + std::to_string(i);
            out.append(text.substr(line.valueEnd, line.end - line.valueEnd));
        }
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace tarvelin
