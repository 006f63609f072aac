#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TestStreams.h"

namespace tarvelin::testing {
namespace {

// An output that takes `capacity` bytes and then writes short. The loop must stop at the first
// short write without reading on; a CR that ConvertFromCRLF still holds is offered once more.
struct ShortWriteCase {
    const char* name;
    Conversion conversion;
    std::string input;
    std::string newline;
    std::size_t capacity;
    std::vector<std::string> calls;
    std::size_t bytesRead;
};

const ShortWriteCase kShortWrites[] = {
    {"NewlineTakenInPart", Conversion::FromLF, "ab\ncd", "\r\n", 3, {"a", "b", "\r\n"}, 3},
    {"FirstByteRefused", Conversion::FromLF, "abc", "\n", 0, {"a"}, 1},
    {"FromCRStopsAtNewline", Conversion::FromCR, "a\rb", "\n", 1, {"a", "\n"}, 2},
    {"PairRefusedKeepsCRHeld",
     Conversion::FromCRLF,
     "ab\r\ncd",
     "\n",
     2,
     {"a", "b", "\n", "\r"},
     4},
    {"ByteAfterHeldCRRefused", Conversion::FromCRLF, "a\rbc", "\n", 2, {"a", "\r", "b", "\r"}, 3},
    {"HeldCRRefused", Conversion::FromCRLF, "a\rb", "\n", 1, {"a", "\r", "\r"}, 3},
    {"SecondCRWhileHeld", Conversion::FromCRLF, "\r\r\n", "\n", 0, {"\r", "\r"}, 2},
    {"AutoStopsInFilter", Conversion::AutoDetect, "a\nb\nc", "\r\n", 3, {"a", "\r\n", "b"}, 3},
};

// Test names and failure messages show the case name, not the struct's bytes.
void PrintTo(const ShortWriteCase& c, std::ostream* os) { *os << c.name; }

class ShortWrites : public ::testing::TestWithParam<ShortWriteCase> {};

TEST_P(ShortWrites, EndLoopWithoutReadingOn) {
    const ShortWriteCase& c = GetParam();
    ByteSource in(c.input);
    LimitedSink out(c.capacity);
    Dispatching(c.conversion)(in, out, c.newline);
    EXPECT_EQ(out.calls(), c.calls);
    EXPECT_EQ(in.Position(), c.bytesRead);
}

INSTANTIATE_TEST_SUITE_P(Table, ShortWrites, ::testing::ValuesIn(kShortWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// Only two memory streams may take the fast path, which assumes writes never fall short.
TEST(ShortWrites, MemoryInputWithOtherOutputUsesByteRules) {
    for (const Conversion c :
         {Conversion::FromLF, Conversion::FromCR, Conversion::FromCRLF, Conversion::AutoDetect}) {
        SCOPED_TRACE(Name(c));
        TMemoryStream in;
        Fill(in, "ab\r\ncd\r\nef\n");
        LimitedSink out(3);
        Dispatching(c)(in, out, "x");
        EXPECT_EQ(out.accepted().size(), 3u);
        EXPECT_LT(in.Position(), in.Size());
    }
}

}  // namespace
}  // namespace tarvelin::testing
