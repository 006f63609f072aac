#include "TextCheck.h"

namespace tarvelin {

bool PlainlyNotText(std::string_view bytes) {
    // FF FE is UTF-16 little-endian and the start of UTF-32 little-endian; UTF-32 big-endian
    // (00 00 FE FF) begins with NUL bytes.
    if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff")) return true;
    return bytes.substr(0, kTextCheckLength).find('\0') != std::string_view::npos;
}

}  // namespace tarvelin
