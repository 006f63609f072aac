#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "engine/convert/AutoDetect.h"
#include "engine/convert/ConvertFile.h"
#include "engine/convert/Filters.h"
#include "engine/convert/OrderedChunks.h"
#include "engine/convert/ParallelConvert.h"
#include "engine/io/MemoryStream.h"
#include "support/TempFolder.h"

namespace tarvelin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Files of several MiB: converted like the byte rules, and a stream loaded with the whole file
// that is written to or grown never touches the file.
std::string LargeText(const char* lineBreak) {
    std::string text;
    for (int i = 0; i < 300000; ++i) text += "line " + std::to_string(i) + lineBreak;
    return text + "tail without a break\r";
}

// Compared whole: a failure should not make the test framework diff megabytes.
#define EXPECT_SAME_BYTES(a, b) EXPECT_TRUE((a) == (b)) << "contents differ"

TEST(LargeFileTest, ConvertsLikeTheByteRules) {
    TempFolder dir;
    const std::string a = dir / "large.txt";
    WriteBytes(a, LargeText("\n"));
    ConvertFile(a, kAutoDetect, kDos, [] { return false; });
    EXPECT_SAME_BYTES(ReadBytes(a), LargeText("\r\n"));
    ConvertFile(a, kDos, kUnix, [] { return true; });
    EXPECT_SAME_BYTES(ReadBytes(a + ".tLv"), LargeText("\n"));
}

TEST(LargeFileTest, WritingIntoTheLoadedStreamNeverReachesTheFileAndGrowingKeepsTheBytes) {
    TempFolder dir;
    const std::string a = dir / "large.txt";
    const std::string text = LargeText("\n");
    WriteBytes(a, text);
    TMemoryStream stream;
    stream.LoadFromFile(a);
    ASSERT_TRUE(stream.View() == text);

    stream.SetPosition(0);
    stream.Write("X", 1);
    stream.SetPosition(stream.Size());
    stream.Write("end", 3);
    EXPECT_SAME_BYTES(stream.View(), "X" + text.substr(1) + "end");
    EXPECT_SAME_BYTES(ReadBytes(a), text);
}

// A file is read, converted and written a chunk at a time. Where a CR LF pair or Auto Detect's
// deciding byte falls on a cut between chunks, or beyond the first chunk (which is read before
// anything else), the file must still convert as the byte rules convert it whole.
constexpr std::size_t kCut = ChunkOptions{}.chunkSize;

struct ChunkCase {
    const char* name;
    LineBreakStyle from;
    LineBreakStyle to;
    // The text: `fill` repeated to the length, with `marks` written over it at their offsets.
    std::string fill;
    std::size_t length;
    std::vector<std::pair<std::size_t, std::string>> marks;

    std::string Text() const {
        std::string text;
        while (text.size() < length) text += fill;
        text.resize(length);
        for (const auto& [at, bytes] : marks) text.replace(at, bytes.size(), bytes);
        return text;
    }
};
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

std::string ByTheByteRules(const std::string& text, LineBreakStyle from, LineBreakStyle to) {
    using Filter = void (*)(TStream&, TStream&, std::string_view);
    const Filter filters[] = {reference::ConvertFromLF, reference::ConvertFromCR,
                              reference::ConvertFromCRLF, reference::ConvertAutoDetect,
                              reference::ConvertFromAny};
    TMemoryStream in, out;
    in.Write(text.data(), text.size());
    in.SetPosition(0);
    filters[from](in, out, NewlineText(to));
    return std::string(out.View());
}

const ChunkCase kChunkCases[] = {
    {"PairOnTheFirstCut", kDos, kUnix, "ab\r\n", 3 * kCut, {{kCut - 1, "\r\n"}}},
    {"PairOnTheSecondCut", kAutoDetect, kMacintosh, "ab\r\n", 3 * kCut, {{2 * kCut - 1, "\r\n"}}},
    {"CROnTheCutLoneAfter", kDos, kUnix, "ab\r\n", 3 * kCut, {{kCut - 1, "\rx"}}},
    {"LFOnTheCutAfterData", kDos, kUnix, "ab\r\n", 3 * kCut, {{kCut - 1, "x\n"}}},
    {"EveryByteABreakToDos", kUnix, kDos, "\n", 2 * kCut + 3, {}},
    {"DecidingLFBeyondTheFirstChunk",
     kAutoDetect,
     kUnix,
     "text ",
     3 * kCut,
     {{0, "\r"}, {kCut + kCut / 2, "\nb\r\n"}, {2 * kCut + 5, "c\r\n"}}},
    {"DecidingCRBeyondTheFirstChunk",
     kAutoDetect,
     kDos,
     "text ",
     3 * kCut,
     {{7, "\r"}, {2 * kCut + 1, "\r"}, {2 * kCut + 9, "\n\r"}}},
    {"DecidingByteLastOfTheFirstChunk",
     kAutoDetect,
     kUnix,
     "text ",
     2 * kCut,
     {{0, "\r"}, {kCut - 1, "\n"}, {kCut + 3, "\r\n"}}},
    {"DecidingByteJustAfterTheFirstChunk",
     kAutoDetect,
     kUnix,
     "text ",
     2 * kCut,
     {{0, "\r"}, {kCut, "\n"}, {kCut + 3, "\r\n"}}},
    {"DecidingByteOneFurther",
     kAutoDetect,
     kUnix,
     "text ",
     2 * kCut,
     {{0, "\r"}, {kCut + 1, "\n"}, {kCut + 3, "\r\n"}}},
    {"OneCRNeverDecided", kAutoDetect, kUnix, "text ", 2 * kCut + 1, {{5, "\r"}}},
    {"AlreadyInTheTargetStyle", kAutoDetect, kDos, "ab\r\n", 2 * kCut + 1, {{kCut - 1, "\r\n"}}},
    {"AnyBreakPairOnTheCut", kAnyBreak, kMacintosh, "a\nb\r", 3 * kCut, {{kCut - 1, "\r\n"}}},
    {"AnyBreakLoneCRAtTheCut", kAnyBreak, kDos, "a\nb\r", 3 * kCut, {{kCut - 1, "\rx"}}},
};

class ChunkedFile : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkedFile, ConvertsAsTheByteRulesConvertTheWholeText) {
    const ChunkCase& c = GetParam();
    const std::string text = c.Text();
    const std::string expected = ByTheByteRules(text, c.from, c.to);
    TempFolder dir;
    const std::string a = dir / "chunked.txt";
    const fast::ParallelLimits saved = fast::GetParallelLimits();
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads == 1 ? "one thread" : "several threads");
        fast::SetParallelLimits({threads == 1 ? kCut * 16 : 0, 0, threads});
        WriteBytes(a, text);
        ConvertFile(a, c.from, c.to, [] { return true; });
        EXPECT_SAME_BYTES(ReadBytes(a + ".tLv"), expected);
        ConvertFile(a, c.from, c.to, [] { return false; });
        EXPECT_SAME_BYTES(ReadBytes(a), expected);
    }
    fast::SetParallelLimits(saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkedFile, ::testing::ValuesIn(kChunkCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvelin
