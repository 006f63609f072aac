#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// The section headers and value lines of an INI text, found by the rules of Qt's INI reader, so
// that a save can take out and put in single lines and leave every other byte as it was.
struct IniLine {
    enum class Kind { Section, Entry };
    Kind kind;
    std::size_t begin;   // the line's first byte
    std::size_t end;     // just after its line break ("\n", "\r" or "\r\n"), or the text's end
    std::size_t equals;  // an entry's "=" between name and value
    // Where an entry's value ends: at a comment (";" outside quotes) or the line break.
    std::size_t valueEnd;
};

// The text's section headers and entries, in order; blank lines and comments are not listed.
// None when Qt's reader would join a line with the next (a quote still open at the line's end,
// or a "\" just before a line break), since such a line swallows the values after it.
std::optional<std::vector<IniLine>> SplitIniLines(std::string_view text);

// The entry's value as the bytes it holds, for a value typed in by hand as plain text: with no
// escape, no list and no type of Qt's, quoted as a whole or not quoted at all. None for any
// other value, whose reading only Qt knows.
std::optional<std::string> PlainValueBytes(std::string_view text, const IniLine& entry);

// `text` without the lines marked in `dropped` (all are kept when it is empty), every other byte
// as it was. With a `mark`, each entry's value becomes the mark followed by the entry's index in
// `lines`: read by Qt, each key then names the line it takes its value from.
std::string IniText(std::string_view text, const std::vector<IniLine>& lines,
                    const std::vector<bool>& dropped = {}, const std::string& mark = "");

}  // namespace tarvelin
