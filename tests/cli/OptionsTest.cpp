/*
 * Passes argument lists directly to ParseCommandLine, with no process started and no file touched,
 * and checks the ParsedCommandLine it returns. Accepted arguments fill its options. Otherwise the
 * options stay empty and the result carries a text and an exit status: help and version go to
 * `out` with kExitOk, refusals to `err` with kExitUsage. The tests are tables of arguments and
 * expected results, so a new form usually needs just a new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Options.h"

namespace tarvelin::cli {
namespace {

using Args = std::vector<std::string>;
using Files = std::vector<std::string>;

// Rows fill this by position, so reordering the fields, above all the neighbouring bools, would
// silently change what they expect. The last two have defaults so that most rows can leave them
// out.
struct Accepted {
    Args args;
    LineBreakStyle from;
    LineBreakStyle to;
    bool inPlace;
    bool info;
    Files files;
    bool keepDate = false;
    bool skipNotText = false;
};

TEST(ParseCommandLine, AcceptsTheGnuForms) {
    // In a cluster, a letter that takes a value uses up the rest of the argument: "-ifunix" is -i
    // and then -f with "unix". Options may follow file names, as "-ifunix" follows "a". When an
    // option is repeated the last value wins, so --to=unix --to=mac gives mac. After "--"
    // everything is a name, including "-i", while a lone "-" is a name on either side of it.
    const Accepted cases[] = {
        {{"a"}, kAutoDetect, kDos, false, false, {"a"}},
        {{"--from=dos", "--to", "unix", "a"}, kDos, kUnix, false, false, {"a"}},
        {{"-fmac", "-t", "unix", "a"}, kMacintosh, kUnix, false, false, {"a"}},
        {{"-in", "a", "-ifunix", "b"}, kUnix, kDos, true, true, {"a", "b"}},  // clusters
        {{"--to=unix", "--to=mac", "a"}, kAutoDetect, kMacintosh, false, false, {"a"}},
        {{"-", "--", "-i", "--to=unix", "-"},
         kAutoDetect,
         kDos,
         false,
         false,
         {"-", "-i", "--to=unix", "-"}},
        {{"-ki", "--skip-binary", "a"}, kAutoDetect, kDos, true, false, {"a"}, true, true},
        // A slash never starts an option: on Windows these are paths from the root of the drive.
        {{"/i", "/x.txt", "/from=unix"},
         kAutoDetect,
         kDos,
         false,
         false,
         {"/i", "/x.txt", "/from=unix"}},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedCommandLine parsed = ParseCommandLine(c.args);
        // Has to be an ASSERT, because the checks below dereference the options.
        ASSERT_TRUE(parsed.options.has_value()) << parsed.err;
        EXPECT_EQ(parsed.options->from, c.from);
        EXPECT_EQ(parsed.options->to, c.to);
        EXPECT_EQ(parsed.options->inPlace, c.inPlace);
        EXPECT_EQ(parsed.options->info, c.info);
        EXPECT_EQ(parsed.options->files, c.files);
        EXPECT_EQ(parsed.options->keepDate, c.keepDate);
        EXPECT_EQ(parsed.options->skipNotText, c.skipNotText);
    }
}

// Arguments, and the message (or the start of the text) they print.
struct ArgsAndText {
    Args args;
    std::string text;
};

TEST(ParseCommandLine, RefusesLooseValuesNamingTheOption) {
    // The message uses the spelling the user typed, '-f' or '--from', and offers auto only for the
    // source. Style names are case-sensitive, so "DOS" is refused. In a cluster the offending
    // letter is blamed: "-qi=1" names '-i', and "-i1" reads the 1 as another option letter.
    const ArgsAndText cases[] = {
        {{}, "no FILE given"},
        {{"--from=", "a"}, "option '--from' needs a value: unix, mac, dos or auto"},
        {{"--to=", "a"}, "option '--to' needs a value: unix, mac or dos"},
        {{"a", "--to"}, "option '--to' needs a value: unix, mac or dos"},
        {{"a", "-f"}, "option '-f' needs a value: unix, mac, dos or auto"},
        {{"--to", "", "a"}, "option '--to' needs a value: unix, mac or dos"},
        {{"--from=DOS", "a"}, "invalid value 'DOS' for '--from': choose unix, mac, dos or auto"},
        {{"-tauto", "a"}, "invalid value 'auto' for '-t': choose unix, mac or dos"},
        {{"--in-place=false", "a"}, "option '--in-place' takes no value"},
        {{"--in-place=", "a"}, "option '--in-place' takes no value"},
        {{"-i=1", "a"}, "option '-i' takes no value"},
        {{"-qi=1", "a"}, "option '-i' takes no value"},
        {{"--quiet=yes", "a"}, "option '--quiet' takes no value"},
        {{"--help=me"}, "option '--help' takes no value"},
        {{"-i1", "a"}, "unknown option '-1'"},
        {{"--skip-binary=no", "a"}, "option '--skip-binary' takes no value"},
        {{"-k=0", "a"}, "option '-k' takes no value"},
        {{"--in", "a"}, "unknown option '--in'"},  // no abbreviations
        {{"--bogus=1", "a"}, "unknown option '--bogus'"},
        {{"-q", "--verbose", "a"}, "options '--quiet' and '--verbose' exclude each other"},
    };
    for (const ArgsAndText& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedCommandLine parsed = ParseCommandLine(c.args);
        EXPECT_FALSE(parsed.options.has_value());
        EXPECT_EQ(parsed.exitStatus, kExitUsage);
        EXPECT_EQ(parsed.out, "");
        // The line break and usage follow the expected text directly, so the message must match to
        // its end and not just begin the same way.
        EXPECT_TRUE(parsed.err.starts_with("tarvelin-cli: " + c.text + "\nUsage: tarvelin-cli "))
            << parsed.err;
    }
}

TEST(ParseCommandLine, HelpAndVersionNeedNoFile) {
    // Help wins over version even when it comes second. The prefixes tell the two apart, since
    // only help begins with "Usage: ". A file name beside -h makes no difference.
    const ArgsAndText cases[] = {{{"--help"}, "Usage: tarvelin-cli "},
                                 {{"-h", "a"}, "Usage: tarvelin-cli "},
                                 {{"-V"}, "tarvelin-cli "},
                                 {{"--version", "--help"}, "Usage: tarvelin-cli "}};
    for (const ArgsAndText& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedCommandLine parsed = ParseCommandLine(c.args);
        // Empty options with kExitOk mean there is nothing to convert, only a text to print.
        EXPECT_FALSE(parsed.options.has_value());
        EXPECT_EQ(parsed.exitStatus, kExitOk);
        EXPECT_EQ(parsed.err, "");
        EXPECT_TRUE(parsed.out.starts_with(c.text)) << parsed.out;
    }
}

TEST(ParseCommandLine, SlashQuestionMarkAsksForHelpOnlyOnWindows) {
    // Elsewhere "/?" can be an ordinary path, so there it must come back as a file name and not
    // bring up the help.
    const ParsedCommandLine parsed = ParseCommandLine({"/?"});
#ifdef _WIN32
    EXPECT_TRUE(parsed.out.starts_with("Usage: tarvelin-cli "));
    EXPECT_FALSE(parsed.options.has_value());
#else
    ASSERT_TRUE(parsed.options.has_value());
    EXPECT_EQ(parsed.options->files, Files{"/?"});
#endif
    // After "--" it is a name on every system.
    ASSERT_TRUE(ParseCommandLine({"--", "/?"}).options.has_value());
}

}  // namespace
}  // namespace tarvelin::cli
