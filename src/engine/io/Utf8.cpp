/*
 * Checks UTF-8 strictly, one sequence at a time: the second byte's range depends on the lead,
 * which rules out bad values without decoding them. The whole-string check hops from sequence to
 * sequence by the returned length.
 */
#include "Utf8.h"

namespace tarvelin {

std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        // Past the end this reads as 0, which lies outside every tail range, so a sequence cut
        // short fails without a separate length check.
        return at + i < bytes.size() ? static_cast<unsigned char>(bytes[at + i]) : 0u;
    };
    const auto tail = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        return byte(i) >= low && byte(i) <= high;
    };
    if (at >= bytes.size()) return 0;
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms, no surrogates.
        const bool second = lead == 0xE0   ? tail(1, 0xA0)
                            : lead == 0xED ? tail(1, 0x80, 0x9F)
                                           : tail(1);
        return second && tail(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // No overlong forms, nothing past U+10FFFF.
        const bool second = lead == 0xF0   ? tail(1, 0x90)
                            : lead == 0xF4 ? tail(1, 0x80, 0x8F)
                                           : tail(1);
        return second && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

bool IsUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, at);
        // Zero has to end the loop here, since adding it would leave `at` in place forever.
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace tarvelin
