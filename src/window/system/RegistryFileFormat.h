#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// One value as the store file holds it. `Other` is anything that cannot be read as a string or an
// integer: another registry type (hex:, hex(2):...) or data garbled by hand.
struct TRegFileValue {
    enum class Kind { String, Integer, Other };
    Kind kind = Kind::Other;
    std::string text;
    std::uint32_t number = 0;
};

// A store file in the registry editor's REGEDIT4 export syntax:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Brantwick\Tarvelin]
//   "fileSpec"="/home/ann/*.txt"
//   "convertFrom"=dword:9e3779b6
//
// Reading never fails: a line that makes no sense is kept as it is and means nothing. Changing a
// value rewrites only that value's line, so hand-made comments, other keys and even garbled lines
// survive every save. Keys and value names match without regard to ASCII letter case; when a name
// occurs twice in a key, the later line counts, as it would on import.
class TRegFileDocument {
  public:
    static TRegFileDocument Parse(std::string_view text);
    std::string Text() const;

    // `key` is the full path, root included: "HKEY_LOCAL_MACHINE\SOFTWARE\Brantwick\Tarvelin".
    bool HasKey(std::string_view key) const;
    void AddKey(std::string_view key);  // no change when it exists
    std::optional<TRegFileValue> Find(std::string_view key, std::string_view name) const;
    // Adds the key when it is missing. The name must not hold a line break.
    void Set(std::string_view key, std::string_view name, const TRegFileValue& value);

  private:
    struct Line {
        enum class Kind { Other, Key, Value };
        Kind kind = Kind::Other;
        std::string raw;   // as read, line end included
        std::string name;  // the key's path or the value's name
        TRegFileValue value;
    };
    static Line ParseLine(std::string raw);
    // Index of the last line of `key`'s section (its header when it has no values), or none.
    std::optional<std::size_t> EndOfKey(std::string_view key) const;
    std::optional<std::size_t> FindLine(std::string_view key, std::string_view name) const;
    std::string LineEnd() const;

    std::vector<Line> lines_;
};

// The text of one value line, line end excluded, e.g. "name"=dword:0000002a.
std::string EncodeRegFileValue(std::string_view name, const TRegFileValue& value);

}  // namespace tarvelin
