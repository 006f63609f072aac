#pragma once

#include <cstddef>
#include <string_view>

namespace tarvelin {

// How far into a file a NUL byte marks it as no text.
inline constexpr std::size_t kTextCheckLength = 32 * 1024;

// Whether the bytes are plainly not text, so that converting their line breaks would corrupt
// them: a NUL byte among the first kTextCheckLength, or a UTF-16 or UTF-32 byte-order mark (their
// line breaks are wider than a byte). A UTF-8 byte-order mark is text.
bool PlainlyNotText(std::string_view bytes);

}  // namespace tarvelin
