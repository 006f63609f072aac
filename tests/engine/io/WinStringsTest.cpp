/*
 * Checks the conversions between UTF-8 and wide strings, and the path form that SystemPath makes
 * for Windows. Names that have an exact counterpart, lone surrogates included, go through a table
 * in both directions. Malformed bytes are tested one way only, because a replacement character no
 * longer tells which bytes it stands for.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/io/WinStrings.h"

namespace tarvelin {
namespace {

struct NameCase {
    const char* label;
    std::string utf8;
    // Characters beyond U+FFFF are spelled as two surrogate units, as in UTF-16.
    std::wstring wide;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class RoundTrip : public testing::TestWithParam<NameCase> {};

TEST_P(RoundTrip, BothWays) {
    // Each direction is compared with the table instead of with the other's result, so two errors
    // that cancel out cannot pass.
    EXPECT_EQ(Utf8ToWide(GetParam().utf8), GetParam().wide);
    EXPECT_EQ(WideToUtf8(GetParam().wide), GetParam().utf8);
}

// An unpaired surrogate is legal in a Windows name; it must survive the trip through UTF-8.
INSTANTIATE_TEST_SUITE_P(Names, RoundTrip,
                         testing::Values(NameCase{"Ascii", "a.txt", L"a.txt"},
                                         NameCase{"TwoBytes", "na\xC3\xAFve", L"na\u00EFve"},
                                         NameCase{"ThreeBytes", "\xE6\x97\xA5", L"\u65E5"},
                                         NameCase{"SurrogatePair", "\xF0\x9F\x98\x80",
                                                  L"\xD83D\xDE00"},
                                         NameCase{"LoneHighSurrogate",
                                                  "a\xED\xA0\xBD"
                                                  "b",
                                                  L"a\xD83D"
                                                  L"b"},
                                         NameCase{"LoneLowSurrogate", "\xED\xB8\x80", L"\xDE00"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Utf8ToWide, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    EXPECT_EQ(Utf8ToWide("a\xFF"
                         "b"),
              L"a\uFFFD"
              L"b");
    EXPECT_EQ(Utf8ToWide("\xC3"), L"\uFFFD");  // cut short at the end
    // The literal is split because a hex escape would take the "b" as a further digit. The letter
    // must survive: only the two bytes before it are replaced, together, by one character.
    EXPECT_EQ(Utf8ToWide("\xE6\x97"
                         "b"),
              L"\uFFFD"
              L"b");                                       // cut short before a letter
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"), L"\uFFFD\uFFFD");    // overlong "/"
    EXPECT_EQ(Utf8ToWide("\xF4\x90\x80\x80"), L"\uFFFD");  // beyond U+10FFFF
}

TEST(SystemPath, PrefixOnlyForLongNames) {
    // Short paths get no prefix, but dot segments are resolved and slashes turned.
    EXPECT_EQ(SystemPath("C:\\a\\..\\b.txt"), L"C:\\b.txt");
    EXPECT_EQ(SystemPath("C:/a/b.txt"), L"C:\\a\\b.txt");
    // 303 characters, more than the 260 of the classic Windows path limit.
    const std::string deep = "C:\\" + std::string(300, 'x');
    EXPECT_EQ(SystemPath(deep), L"\\\\?\\" + Utf8ToWide(deep));
    // For a share, "UNC\" takes the place of the two leading backslashes after the prefix.
    EXPECT_EQ(SystemPath("\\\\server\\share\\" + std::string(300, 'x')),
              L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'x'));
    // Already prefixed, so it is neither prefixed twice nor stripped, though it is short.
    EXPECT_EQ(SystemPath("\\\\?\\C:\\kept as is"), L"\\\\?\\C:\\kept as is");
}

}  // namespace
}  // namespace tarvelin
