#pragma once

#include <cstddef>
#include <string_view>

namespace tarvelin {

namespace wildcard {

// Whether the whole name matches the whole mask, with two pointers. A "*" first takes nothing;
// where the rest then fails, only the last "*" seen takes one byte more and the rest starts again
// after it: whatever an earlier "*" might take instead, the last one can take as well. Each try
// moves on by a byte of the name, so the name is read at most (name + 1) * (mask + 1) times.
template <typename Name>
bool MatchWhole(const Name& name, std::string_view mask) {
    constexpr std::size_t kNoStar = std::string_view::npos;
    std::size_t at = 0;
    std::size_t m = 0;
    std::size_t afterStar = kNoStar;  // the mask just after the last "*" seen
    std::size_t starTakesUpTo = 0;    // the name where the rest after it was last begun
    while (at < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            afterStar = ++m;
            starTakesUpTo = at;
        } else if (m < mask.size() && (mask[m] == '?' || mask[m] == name[at])) {
            ++m;
            ++at;
        } else if (afterStar != kNoStar) {
            m = afterStar;
            at = ++starTakesUpTo;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace wildcard

// Windows' wildcards in one name: "*" stands for any run of bytes, "?" for any one byte, every
// other byte for itself; a final ".*" also matches where the name has ended ("notes.*" takes
// "notes", and "*.*" every name). `name` is read only through size() and operator[], at most
// twice (name + 1) * (mask + 1) times, however many stars the mask has.
template <typename Name>
bool MatchWildcards(const Name& name, std::string_view mask) {
    if (wildcard::MatchWhole(name, mask)) return true;
    return mask.ends_with(".*") && wildcard::MatchWhole(name, mask.substr(0, mask.size() - 2));
}

}  // namespace tarvelin
