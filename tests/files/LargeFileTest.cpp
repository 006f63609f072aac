#include <gtest/gtest.h>

#include <string>

#include "engine/convert/ConvertFile.h"
#include "engine/io/MemoryStream.h"
#include "support/TempFolder.h"

namespace tarvelin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Files of several MiB, read whole into one buffer: converted like the byte rules, and a loaded
// stream that is written to or grown never touches the file.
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

}  // namespace
}  // namespace tarvelin
