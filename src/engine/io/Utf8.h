#pragma once

#include <cstddef>
#include <string_view>

namespace tarvelin {

// The length of the well-formed UTF-8 sequence that starts at `at`: 1 for an ASCII byte, 2 to 4
// for a longer one; 0 at the end and where none starts there (a byte that cannot lead, one cut
// short, an overlong form, a surrogate, a value beyond U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at);

// Whether all of `bytes` is well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

}  // namespace tarvelin
