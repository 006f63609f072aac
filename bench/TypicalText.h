#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelin::bench {

// Deterministic text of about `size` bytes: words of lower-case letters, lines of 10 to 80 bytes
// before their break, each line ended by `newline`. The same seed gives the same lines whatever
// the newline, so the variants differ only in their breaks.
inline std::string TypicalText(std::size_t size, std::string_view newline) {
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state](std::uint32_t bound) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state % bound);
    };
    std::string text;
    text.reserve(size + 128);
    std::size_t plain = 0;  // bytes the text would have with one-byte breaks
    while (plain < size) {
        const std::uint32_t length = 10 + next(71);
        for (std::uint32_t i = 0; i < length; ++i) {
            const bool space = i > 0 && i + 1 < length && next(6) == 0;
            text.push_back(space ? ' ' : static_cast<char>('a' + next(26)));
        }
        text.append(newline);
        plain += length + 1;
    }
    return text;
}

}  // namespace tarvelin::bench
