#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/QuotedName.h"

namespace tarvelin::cli {
namespace {

struct NameCase {
    std::string name;
    std::string printed;
};

const NameCase kCases[] = {
    {"notes.txt", "notes.txt"},
    {"two words ", "two words "},
    {"it's a \\ name", "it's a \\ name"},
    {"\xe6\x97\xa5\xe6\x9c\xac.txt", "\xe6\x97\xa5\xe6\x9c\xac.txt"},  // UTF-8
    {"\xff\xfe raw", "\xff\xfe raw"},                                  // not UTF-8
    {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},                                  // U+00A0 is no control
    {"a\nb", "$'a\\nb'"},
    {"tab\there", "$'tab\\there'"},
    {"\x1b[31mred", "$'\\e[31mred'"},
    {"cr\r", "$'cr\\r'"},
    {"it's\n", "$'it\\'s\\n'"},
    {"back\\slash\x01", "$'back\\\\slash\\x01'"},
    {"\x7f"
     "del",
     "$'\\x7fdel'"},
    {"\x01"
     "f",
     "$'\\x01f'"},  // a hex digit after the escape stays a character of its own
    {"csi\xc2\x9b", "$'csi\\xc2\\x9b'"},  // U+009B, which terminals obey as an escape
    {"\x9b[2J", "$'\\x9b[2J'"},           // the same control as a single byte, outside any UTF-8
    {"\x80uro", "$'\\x80uro'"},
    {"cut\xe2\x82", "$'cut\xe2\\x82'"},  // a sequence cut short leaves a lone 0x82
    {"\xe2\x82\xac and \xf0\x9f\x98\x80",
     "\xe2\x82\xac and \xf0\x9f\x98\x80"},  // second bytes in 0x80-0x9F
    {"$'looks quoted'", "$'$\\'looks quoted\\''"},
};

TEST(QuotedName, OrdinaryNamesStayAndOthersTakeTheShellForm) {
    for (const NameCase& c : kCases)
        EXPECT_EQ(QuotedName(c.name), c.printed) << testing::PrintToString(c.name);
}

#ifndef _WIN32
// What the quoting promises: bash reads every printed name back as the very same bytes.
TEST(QuotedName, BashReadsThePrintedNameBackAsTheName) {
    if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash to read the names back";
    for (const NameCase& c : kCases) {
        if (c.printed == c.name) continue;
        // Single quotes around the script keep this shell out of it; only bash reads $'...'.
        std::string script = "printf %s " + c.printed;
        std::string quotedScript = "'";
        for (const char ch : script)
            quotedScript += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        quotedScript += "'";
        FILE* bash = ::popen(("/bin/bash -c " + quotedScript).c_str(), "r");
        ASSERT_NE(bash, nullptr);
        std::string back;
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, bash)) > 0;)
            back.append(buffer, n);
        EXPECT_EQ(::pclose(bash), 0);
        EXPECT_EQ(back, c.name) << c.printed;
    }
}
#endif

// The program's own texts around a name take the same escapes as a quoted name, without the
// quotes: a control character never reaches the terminal, a quote or backslash is left be.
TEST(EscapedControls, WritesControlsAsTheQuotedFormDoesAndKeepsTheRest) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"Cannot open file x (No such file)", "Cannot open file x (No such file)"},
        {"line\nforged", "line\\nforged"},
        {"\x1b]0;title\x07", "\\e]0;title\\a"},
        {"it's a \\ path", "it's a \\ path"},
        {"\xc2\x9b C1 and \x9b lone", "\\xc2\\x9b C1 and \\x9b lone"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapedControls(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace tarvelin::cli
