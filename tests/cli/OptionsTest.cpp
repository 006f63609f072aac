/*
 * Checks ParseCommandLine as a plain function: each test passes a vector of arguments and inspects
 * the returned ParsedCommandLine, with no process started and no file opened. That result has two
 * shapes: either options holds the settings for a run, or it is empty and exitStatus, out and err
 * say what to print and how to end. Most tests are tables of cases run by a loop, so a new form of
 * the command line is usually one more row. The two tables of accepted forms differ in how they
 * compare: one checks chosen fields, the other a whole expected Options object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Options.h"

namespace tarvelin::cli {
namespace {

using Args = std::vector<std::string>;
using Files = std::vector<std::string>;

struct Accepted {
    // Without the program's name: the first element is already an option or a file.
    Args args;
    LineBreakStyle from;
    LineBreakStyle to;
    bool inPlace;
    bool info;
    Files files;
    // The rows fill this struct by position, so the fields with defaults stay last and rows that
    // don't concern them can stop after files. A new field put before these would shift the values
    // of every row.
    bool keepDate = false;
    // The later of --force and --skip-binary decides: a row giving both in that order expects
    // false.
    bool force = false;
};

TEST(ParseCommandLine, AcceptsTheGnuForms) {
    // Where a row gives no --from or --to, it expects the defaults kAutoDetect and kDos. In a
    // cluster, a letter that takes a value uses up the rest of the word: "-ifunix" is -i, then -f
    // with "unix", while "-in" sets both inPlace and info. A repeated option keeps its last value,
    // so unix followed by mac gives kMacintosh.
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
        {{"-ki", "--skip-binary", "a"}, kAutoDetect, kDos, true, false, {"a"}, true, false},
        {{"--force", "a"}, kAutoDetect, kDos, false, false, {"a"}, false, true},
        {{"--force", "--skip-binary", "a"}, kAutoDetect, kDos, false, false, {"a"}, false, false},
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
        // Must be an ASSERT, since the lines below dereference options. A failure here leaves the
        // whole test, so the rows after it don't run.
        ASSERT_TRUE(parsed.options.has_value()) << parsed.err;
        EXPECT_EQ(parsed.options->from, c.from);
        EXPECT_EQ(parsed.options->to, c.to);
        EXPECT_EQ(parsed.options->inPlace, c.inPlace);
        EXPECT_EQ(parsed.options->info, c.info);
        EXPECT_EQ(parsed.options->files, c.files);
        EXPECT_EQ(parsed.options->keepDate, c.keepDate);
        EXPECT_EQ(parsed.options->force, c.force);
    }
}

// The options of a filter, a check and a tree, each against the options it must give.
TEST(ParseCommandLine, TakesFilterCheckTreeAndBackupOptions) {
    // Builds an expected result from a default Options with the single file "a", then applies the
    // row's own changes. Rows whose command line names no "a" must therefore set files themselves.
    const auto with = [](auto change) {
        Options options;
        options.files = {"a"};
        change(options);
        return options;
    };
    struct Case {
        Args args;
        Options expected;
    };
    // No file operand means "-", yet with --files0-from the list stays empty, so the two cases can
    // be told apart.
    const Case cases[] = {
        {{}, with([](Options& o) { o.files = {"-"}; })},
        {{"-t", "unix"}, with([](Options& o) { o.to = kUnix, o.files = {"-"}; })},
        {{"--from=lf", "--to=crlf", "a"}, with([](Options& o) { o.from = kUnix, o.to = kDos; })},
        {{"-fcrlf", "-tcr", "a"}, with([](Options& o) { o.from = kDos, o.to = kMacintosh; })},
        {{"--from=any", "-tlf", "a"}, with([](Options& o) { o.from = kAnyBreak, o.to = kUnix; })},
        {{"-c0", "a"}, with([](Options& o) { o.check = true, o.nullTerminated = true; })},
        {{"--info", "--null", "a"},
         with([](Options& o) { o.info = true, o.nullTerminated = true; })},
        {{"-r", "--cross-file-systems", "a"},
         with([](Options& o) { o.recursive = true, o.crossFileSystems = true; })},
        {{"--editorconfig", "--check", "a"},
         with([](Options& o) { o.editorconfig = true, o.check = true; })},
        {{"-i", "--backup", "a"}, with([](Options& o) { o.inPlace = true, o.backupSuffix = "~"; })},
        // The suffix only after "=": a word after --backup is a FILE.
        {{"--backup=.orig", "a"}, with([](Options& o) { o.backupSuffix = ".orig"; })},
        {{"--backup", "a"}, with([](Options& o) { o.backupSuffix = "~"; })},
        {{"--files0-from=list"}, with([](Options& o) { o.files0From = "list", o.files = {}; })},
        {{"--files0-from", "-"}, with([](Options& o) { o.files0From = "-", o.files = {}; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedCommandLine parsed = ParseCommandLine(c.args);
        ASSERT_TRUE(parsed.options.has_value()) << parsed.err;
        // Compares the objects as a whole, so a row also states that the settings it doesn't
        // mention keep their defaults.
        EXPECT_TRUE(*parsed.options == c.expected);
    }
}

// Arguments, and the message (or the start of the text) they print.
struct ArgsAndText {
    Args args;
    // For a refused command line this is the message without the "tarvelin-cli: " prefix, which
    // the loop adds.
    std::string text;
};

TEST(ParseCommandLine, RefusesLooseValuesNamingTheOption) {
    // Short options name the exact letter at fault. In "-qi=1", q is taken as a flag and the "="
    // after i is refused as a value for -i; in "-i1" the 1 is read as the next letter, hence
    // "unknown option '-1'". An empty value counts as a missing one, whether written "--to=" or as
    // a separate empty argument.
    const ArgsAndText cases[] = {
        {{"--from=", "a"},
         "option '--from' needs a value: unix (lf), mac (cr), dos (crlf), auto or any"},
        {{"--to=", "a"}, "option '--to' needs a value: unix (lf), mac (cr) or dos (crlf)"},
        {{"a", "--to"}, "option '--to' needs a value: unix (lf), mac (cr) or dos (crlf)"},
        {{"a", "-f"}, "option '-f' needs a value: unix (lf), mac (cr), dos (crlf), auto or any"},
        {{"--to", "", "a"}, "option '--to' needs a value: unix (lf), mac (cr) or dos (crlf)"},
        {{"--from=DOS", "a"},
         "invalid value 'DOS' for '--from': choose unix (lf), mac (cr), dos (crlf), auto or any"},
        {{"-tauto", "a"},
         "invalid value 'auto' for '-t': choose unix (lf), mac (cr) or dos (crlf)"},
        {{"--to=any", "a"},
         "invalid value 'any' for '--to': choose unix (lf), mac (cr) or dos (crlf)"},
        {{"--backup=", "a"}, "option '--backup' needs a suffix after '='"},
        // A suffix that names another folder would put the backup wherever a link there leads.
        {{"--backup=.d/x", "a"}, "invalid suffix '.d/x' for '--backup': it cannot hold '/'"},
        {{"--backup=/", "a"}, "invalid suffix '/' for '--backup': it cannot hold '/'"},
#ifdef _WIN32
        {{"--backup=\\..\\x", "a"}, "invalid suffix '\\..\\x' for '--backup': it cannot hold '\\'"},
        {{"--backup=:old", "a"}, "invalid suffix ':old' for '--backup': it cannot hold ':'"},
#endif
        {{"--files0-from="}, "option '--files0-from' needs a value: a FILE or -"},
        {{"--files0-from=list", "a"}, "FILE operands cannot be combined with '--files0-from'"},
        {{"--check", "--info", "a"}, "options '--check' and '--info' exclude each other"},
        {{"--null=1", "a"}, "option '--null' takes no value"},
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
        // The newline and usage text after the message pin its end, so extra words in the message
        // fail although this is a prefix match.
        EXPECT_TRUE(parsed.err.starts_with("tarvelin-cli: " + c.text + "\nUsage: tarvelin-cli "))
            << parsed.err;
    }
}

TEST(ParseCommandLine, HelpAndVersionNeedNoFile) {
    // Help wins over version even when it comes second, and a file given beside -h changes
    // nothing.
    const ArgsAndText cases[] = {{{"--help"}, "Usage: tarvelin-cli "},
                                 {{"-h", "a"}, "Usage: tarvelin-cli "},
                                 {{"-V"}, "tarvelin-cli "},
                                 {{"--version", "--help"}, "Usage: tarvelin-cli "}};
    for (const ArgsAndText& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedCommandLine parsed = ParseCommandLine(c.args);
        // Empty options don't mean failure: a caller has to look at exitStatus, which is kExitOk
        // here and kExitUsage for a refusal.
        EXPECT_FALSE(parsed.options.has_value());
        EXPECT_EQ(parsed.exitStatus, kExitOk);
        EXPECT_EQ(parsed.err, "");
        EXPECT_TRUE(parsed.out.starts_with(c.text)) << parsed.out;
    }
}

TEST(ParseCommandLine, SlashQuestionMarkAsksForHelpOnlyOnWindows) {
    const ParsedCommandLine parsed = ParseCommandLine({"/?"});
#ifdef _WIN32
    EXPECT_TRUE(parsed.out.starts_with("Usage: tarvelin-cli "));
    EXPECT_FALSE(parsed.options.has_value());
#else
    ASSERT_TRUE(parsed.options.has_value());
    // Elsewhere "/?" is an ordinary file operand.
    EXPECT_EQ(parsed.options->files, Files{"/?"});
#endif
    // After "--" it is a name on every system.
    ASSERT_TRUE(ParseCommandLine({"--", "/?"}).options.has_value());
}

}  // namespace
}  // namespace tarvelin::cli
