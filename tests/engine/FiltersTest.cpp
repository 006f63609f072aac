/*
 * Runs line-break filters between two memory streams and compares the output bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "convert/AutoDetect.h"
#include "convert/Filters.h"
#include "platform/MemoryStream.h"

namespace tarvelin {
namespace {

std::string Filter(void (*filter)(TStream&, TStream&, std::string_view), std::string_view input,
                std::string_view newline) {
    TMemoryStream in, out;
    in.Write(input.data(), input.size());
    // Writing leaves the position at the end, where the filter would find nothing to read.
    in.SetPosition(0);
    filter(in, out, newline);
    return std::string(out.View());
}

TEST(Filters, SmokeTest) {
    EXPECT_EQ(Filter(ConvertFromCRLF, "a\r\nb", "\n"), "a\nb");
    EXPECT_EQ(Filter(ConvertFromLF, "a\r\nb", "\r\n"), "a\r\r\nb");
    // The leading LF settles the style, so the later CR is copied as data.
    EXPECT_EQ(Filter(ConvertAutoDetect, "\n\r\n", "\r\n"), "\r\n\r\r\n");
}

}  // namespace
}  // namespace tarvelin
