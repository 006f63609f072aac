/*
 * Checks the text format of registry export files in memory, without touching the disk.
 * TRegFileDocument::Parse takes the text, Find looks up a value by key and name, Set changes or
 * adds one, and Text gives the file back. The tests go through reading, writing and a round trip
 * of both. They hold the document to two promises: a line it cannot read does no harm to the
 * others, and a change leaves the remaining text as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "window/system/RegistryFileFormat.h"

namespace tarvelin {
namespace {

// The full path with the root key, as it stands between the brackets of a section line and as Find
// and Set expect it.
constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brantwick\\Tarvelin";

// The number stays 0 here, and the text stays empty in Integer, because the read test compares
// both members whatever the kind is.
TRegFileValue String(std::string text) { return {TRegFileValue::Kind::String, std::move(text), 0}; }
TRegFileValue Integer(std::uint32_t n) { return {TRegFileValue::Kind::Integer, {}, n}; }

// An expected nullopt means that no such value is found; kOther means that the value is there but
// is neither a readable string nor a readable number.
struct ReadCase {
    const char* label;
    std::string file;
    const char* name;
    std::optional<TRegFileValue> expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.label; }

class ReadsValue : public testing::TestWithParam<ReadCase> {};

// Both sides must agree on whether there is a value before either optional is dereferenced; where
// both are empty, the case is done.
TEST_P(ReadsValue, AsTheRegistryEditorWouldImportIt) {
    const ReadCase& c = GetParam();
    const auto value = TRegFileDocument::Parse(c.file).Find(kKey, c.name);
    ASSERT_EQ(value.has_value(), c.expected.has_value());
    if (!value) return;
    EXPECT_EQ(value->kind, c.expected->kind);
    EXPECT_EQ(value->text, c.expected->text);
    EXPECT_EQ(value->number, c.expected->number);
}

// Serves as input for the read cases and also as the exact start of a newly written document, so
// the header, the blank line and the section line must keep this form.
const std::string kHead = std::string("REGEDIT4\n\n[") + kKey + "]\n";
const TRegFileValue kOther{TRegFileValue::Kind::Other, {}, 0};

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadsValue,
    testing::Values(
        ReadCase{"dword", kHead + "\"n\"=dword:0000002a\n", "n", Integer(42)},
        ReadCase{"dwordUpperCaseShort", kHead + "\"n\"=DWORD:FF\n", "n", Integer(255)},
        ReadCase{"dwordNegative", kHead + "\"n\"=dword:ffffffff\n", "n", Integer(0xffffffffu)},
        ReadCase{"escapes",
                 kHead + R"("n"="C:\\a \"b\"\x")"
                         "\n",
                 "n", String(R"(C:\a "b"\x)")},
        ReadCase{"hexStringOverTwoLines", kHead + "\"n\"=hex(1):61,0a,\\\n  62,00\n", "n",
                 String("a\nb")},
        ReadCase{"nameCaseIgnored", kHead + "\"FileSpec\"=\"x\"\n", "filespec", String("x")},
        ReadCase{"keyCaseIgnored",
                 "[hkey_local_machine\\software\\brantwick\\tarvelin]\n\"n\"=\"x\"", "n",
                 String("x")},
        ReadCase{"laterLineWins", kHead + "\"n\"=\"a\"\n\"n\"=\"b\"\n", "n", String("b")},
        ReadCase{"crlfFile", "REGEDIT4\r\n\r\n[" + std::string(kKey) + "]\r\n\"n\"=\"x\"\r\n", "n",
                 String("x")},
        ReadCase{"blanksAroundEquals", kHead + "  \"n\" = dword:00000001  \n", "n", Integer(1)},
        ReadCase{"defaultValue", kHead + "@=\"d\"\n", "", String("d")},
        ReadCase{"dwordTooLong", kHead + "\"n\"=dword:123456789\n", "n", kOther},
        ReadCase{"dwordNotHex", kHead + "\"n\"=dword:12zz\n", "n", kOther},
        ReadCase{"unterminatedString", kHead + "\"n\"=\"abc\n", "n", kOther},
        ReadCase{"textAfterString", kHead + "\"n\"=\"a\" b\n", "n", kOther},
        ReadCase{"binaryType", kHead + "\"n\"=hex:01,02\n", "n", kOther},
        ReadCase{"unterminatedName", kHead + "\"n=dword:00000001\n", "n", std::nullopt},
        ReadCase{"otherKey", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"n\"=\"x\"\n", "n",
                 std::nullopt},
        ReadCase{"beforeAnyKey", "\"n\"=\"x\"\n" + kHead, "n", std::nullopt},
        ReadCase{"binaryGarbage", std::string("\0\xff[\n\"n\x01=\n\\\\\\", 12), "n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// Quotes and backslashes get a backslash in front, so a "b"\* is written as a \"b\"\\*. Values
// come out in the order in which they were set, and numbers as eight lower-case hex digits.
TEST(RegFileDocument, WritesTheExportSyntaxIntoAnEmptyFile) {
    TRegFileDocument document;
    document.Set(kKey, "fileSpec", String("/home/a \"b\"\\*.*"));
    document.Set(kKey, "convertFrom", Integer(0x9e3779b6));
    EXPECT_EQ(document.Text(), kHead + R"("fileSpec"="/home/a \"b\"\\*.*")"
                                       "\n"
                                       "\"convertFrom\"=dword:9e3779b6\n");
}

// Names match without regard to case, but the line takes the new spelling, so "a" becomes "A". The
// "a" under the other key must stay, as must the line that is no entry. The added line uses the
// file's own \r\n and goes before the blank line that ends the section, and the last line still
// has no line end.
TEST(RegFileDocument, ChangingAValueKeepsEveryOtherLineByteForByte) {
    const std::string before = "REGEDIT4\r\n; kept\r\n[" + std::string(kKey) +
                               "]\r\n\"a\"=\"1\"\r\nnot a line at all\r\n\"b\"=dword:zz\r\n"
                               "\r\n[HKEY_CURRENT_USER\\Other]\r\n\"a\"=\"other\"";
    auto document = TRegFileDocument::Parse(before);
    document.Set(kKey, "A", String("2"));  // replaces "a" in place
    document.Set(kKey, "b", Integer(7));   // replaces the garbled line
    document.Set(kKey, "c", Integer(8));   // new: after the key's last value, before the next key
    EXPECT_EQ(document.Text(),
              "REGEDIT4\r\n; kept\r\n[" + std::string(kKey) +
                  "]\r\n\"A\"=\"2\"\r\nnot a line at all\r\n\"b\"=dword:00000007\r\n"
                  "\"c\"=dword:00000008\r\n\r\n[HKEY_CURRENT_USER\\Other]\r\n"
                  "\"a\"=\"other\"");
}

// The missing line end is supplied first; otherwise the new section line would be glued to the
// last value. A blank line then separates the two keys.
TEST(RegFileDocument, AddsAMissingKeyAfterAFileThatLacksItsLastLineEnd) {
    auto document = TRegFileDocument::Parse("REGEDIT4\n\n[HKEY_USERS\\X]\n\"a\"=\"1\"");
    document.Set(kKey, "n", Integer(1));
    EXPECT_EQ(document.Text(), "REGEDIT4\n\n[HKEY_USERS\\X]\n\"a\"=\"1\"\n\n[" + std::string(kKey) +
                                   "]\n\"n\"=dword:00000001\n");
}

class StringRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(StringRoundTrip, ComesBackWithTheSameBytes) {
    TRegFileDocument document;
    document.Set(kKey, "n", String(GetParam()));
    // Written behind the tested text, so that a string which ran on past its end would swallow or
    // spoil this value.
    document.Set(kKey, "after", Integer(5));
    const auto reread = TRegFileDocument::Parse(document.Text());
    const auto value = reread.Find(kKey, "n");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->kind, TRegFileValue::Kind::String);
    EXPECT_EQ(value->text, GetParam());
    // A line break in the text must not let it forge a value of its own.
    EXPECT_EQ(reread.Find(kKey, "after")->number, 5u);
    // One of the texts holds a line break followed by "forged"=dword:00000001. Written out raw,
    // that part would be parsed as an entry.
    EXPECT_FALSE(reread.Find(kKey, "forged"));
}

// The last text passes its length, 10, because a string built from the literal alone would stop at
// the zero byte after "nul".
INSTANTIATE_TEST_SUITE_P(Texts, StringRoundTrip,
                         testing::Values(std::string(), std::string("\xff\xfe latin-1 \xe9"),
                                         std::string("ends in backslash\\"),
                                         std::string("\"quoted\""),
                                         std::string("a\n\"forged\"=dword:00000001\nb"),
                                         std::string("cr\rlf\r\n"),
                                         std::string("nul\0inside", 10)));

}  // namespace
}  // namespace tarvelin
