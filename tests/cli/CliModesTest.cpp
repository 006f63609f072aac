// tarvelin-cli as a filter, a CI check and a converter of trees, run as a process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "RunCli.h"
#include "support/TempFolder.h"
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvelin::test {
namespace {

namespace fs = std::filesystem;

// A name a line-based reader would take for two: Windows names cannot hold a line break.
#ifdef _WIN32
const std::string kOddName = "a;b.txt";
const std::string kOddNameQuoted = kOddName;
#else
const std::string kOddName = "a\nb.txt";
const std::string kOddNameQuoted = "$'a\\nb.txt'";
#endif

class CliModesTest : public CliInFolder {};

// One file per kind of text, and whether it passes a check for each target.
TEST_F(CliModesTest, CheckNamesEachFileNotWhollyInTheTargetStyle) {
    struct Case {
        const char* name;
        std::string bytes;
        bool unix, dos, mac;  // passes --check --to=...
    };
    const Case cases[] = {
        {"clean.txt", "a\nb\n", true, false, false},
        {"dos.txt", "a\r\nb\r\n", false, true, false},
        {"mac.txt", "a\rb\r", false, false, true},
        {"mixed.txt", "a\nb\r\nc\n", false, false, false},
        {"no-final-break.txt", "a\nb", true, false, false},
        {"no-break.txt", "abc", true, true, true},
        {"empty.txt", "", true, true, true},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, c.bytes);
        names.push_back(c.name);
    }
    for (const char* to : {"unix", "dos", "mac"}) {
        SCOPED_TRACE(to);
        std::string expected;
        for (const Case& c : cases) {
            const bool passes = std::string(to) == "unix"  ? c.unix
                                : std::string(to) == "dos" ? c.dos
                                                           : c.mac;
            if (!passes) expected += std::string(c.name) + "\n";
        }
        std::vector<std::string> args = {"--check", std::string("--to=") + to};
        args.insert(args.end(), names.begin(), names.end());
        const CliResult r = Run(args);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitStatus, expected.empty() ? 0 : 1);
    }
    // Nothing was written.
    EXPECT_EQ(dir.Names().size(), std::size(cases));

    const CliResult clean = Run({"-c", "-t", "lf", "clean.txt", "no-break.txt"});
    EXPECT_EQ(clean.exitStatus, 0);
    EXPECT_EQ(clean.out, "");
}

TEST_F(CliModesTest, CheckReportsUnreadableFilesAndEndsNamesWithNulOnRequest) {
    WriteBytes(dir / kOddName, "x\r\n");
    WriteBytes(dir / "ok.txt", "x\n");
    const CliResult r = Run({"--check", "--to=unix", "missing", kOddName, "ok.txt"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, kOddNameQuoted + "\n");
    EXPECT_NE(r.err.find("Cannot open file missing"), std::string::npos) << r.err;

    const CliResult nul = Run({"-c0", "-tunix", kOddName, "ok.txt"});
    EXPECT_EQ(nul.exitStatus, 1);
    EXPECT_EQ(nul.out, kOddName + '\0');
    // An unreadable file alone still fails the check.
    EXPECT_EQ(Run({"--check", "missing"}).exitStatus, 1);

    const CliResult info = Run({"--info", "--null", kOddName});
    EXPECT_EQ(info.out, "1 0 0 dos " + kOddName + '\0');
}

TEST_F(CliModesTest, CheckSkipsWhatIsNotTextUnlessForcedAndReadsStandardInput) {
    WriteBytes(dir / "zero.bin", std::string("a\r\n\0", 4));
    const CliResult skipped = Run({"--check", "--to=unix", "zero.bin"});
    EXPECT_EQ(skipped.exitStatus, 0);
    EXPECT_EQ(skipped.out, "");
    EXPECT_NE(skipped.err.find("skipped zero.bin: not text"), std::string::npos);
    EXPECT_EQ(Run({"--check", "--force", "--to=unix", "zero.bin"}).out, "zero.bin\n");

    EXPECT_EQ(Run({"--check", "--to=unix"}, "a\r\n").out, "-\n");
    EXPECT_EQ(Run({"--check", "--to=unix"}, "a\n").exitStatus, 0);
}

// What tr, sed and git users type: no FILE is a filter, git's names for the styles, and
// --from=any for a text that mixes them.
TEST_F(CliModesTest, WorksAsAFilter) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {{"-t", "lf"}, "a\r\nb\r\n", "a\nb\n"},
        {{"--from=crlf", "--to=cr"}, "a\r\nb\n", "a\rb\n"},
        {{"-f", "cr", "-t", "crlf"}, "a\rb", "a\r\nb"},
        // Auto Detect follows the first break and so gains a doubled CR; any does not.
        {{"-t", "dos"}, "x\ny\r\nz\n", "x\r\ny\r\r\nz\r\n"},
        {{"--from=any", "-t", "dos"}, "x\ny\r\nz\n", "x\r\ny\r\nz\r\n"},
        {{"--from=any", "-t", "unix"}, "x\ry\r\nz\n", "x\ny\nz\n"},
        {{"--from=any", "-t", "mac", "-"}, "x\ny\r\n", "x\ry\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliResult r = Run(c.args, c.input);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, c.output);
    }
    EXPECT_TRUE(dir.Names().empty());
}

// The stream converter keeps a CR at the end of one block for the next: a CR LF that a pipe
// delivers in two reads is still one break.
TEST_F(CliModesTest, AnyOnStandardInputKeepsAPairSplitAcrossReads) {
    const std::string head(1 << 20, 'x');
    CliRun run;
    run.args = {"--from=any", "--to=dos"};
    run.input = head + "\r\n" + head + "\n";
    const CliResult r = RunCli(run, dir.Path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(r.out == head + "\r\n" + head + "\r\n");
}

TEST_F(CliModesTest, FilesFromANulSeparatedList) {
    WriteBytes(dir / "a b.txt", "1\r\n");
    WriteBytes(dir / kOddName, "2\r\n");
    WriteBytes(dir / "list", "a b.txt" + std::string(1, '\0') + kOddName);
    const CliResult r = Run({"--files0-from=list", "-i", "-t", "unix"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "a b.txt"), "1\n");
    EXPECT_EQ(ReadBytes(dir / kOddName), "2\n");

    // From standard input; an empty name and a "-" there are errors, the others still run.
    WriteBytes(dir / "a b.txt", "1\r\n");
    const CliResult fromStdin =
        Run({"--files0-from", "-", "-i", "-tunix"}, std::string("\0-\0a b.txt\0", 11));
    EXPECT_EQ(fromStdin.exitStatus, 1);
    EXPECT_NE(fromStdin.err.find("invalid zero-length file name"), std::string::npos);
    EXPECT_NE(fromStdin.err.find("no name - while the names come from standard input"),
              std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "a b.txt"), "1\n");

    const CliResult missing = Run({"--files0-from=nothing"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("Cannot open file nothing"), std::string::npos);
}

TEST_F(CliModesTest, FolderIsSkippedWithoutRecursive) {
    fs::create_directory(dir / "sub");
    WriteBytes(dir / "sub/a.txt", "a\n");
    const CliResult r = Run({"-i", "sub"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err,
              "tarvelin-cli: skipped sub: a folder (--recursive converts the files in it)\n");
    EXPECT_EQ(ReadBytes(dir / "sub/a.txt"), "a\n");
    EXPECT_EQ(Run({"-q", "-i", "sub"}).err, "");
}

TEST_F(CliModesTest, BackupKeepsTheOldContentOfEachFileReplaced) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteBytes(dir / name, "x\r\n");
    WriteBytes(dir / "c.txt.orig", "an older backup\n");
    const CliResult r = Run({"-i", "-t", "unix", "--backup", "a.txt", "b.txt"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "x\n");
    EXPECT_EQ(ReadBytes(dir / "a.txt~"), "x\r\n");
    EXPECT_EQ(ReadBytes(dir / "b.txt~"), "x\r\n");
    EXPECT_EQ(Run({"-i", "-t", "unix", "--backup=.orig", "c.txt"}).exitStatus, 0);
    EXPECT_EQ(ReadBytes(dir / "c.txt.orig"), "x\r\n");
    // Beside the file nothing is replaced, so nothing is kept.
    EXPECT_EQ(Run({"-t", "mac", "--backup", "c.txt"}).exitStatus, 0);
    EXPECT_FALSE(Exists(dir / "c.txt~"));
}

#ifndef _WIN32
// A file named twice, as itself or through a link, is converted twice; its backup is what it was
// before the run, not what the first conversion made of it.
TEST_F(CliModesTest, BackupOfAFileNamedTwiceKeepsItsContentBeforeTheRun) {
    fs::create_symlink("a.txt", dir / "link");
    const std::vector<std::string> names[] = {{"a.txt", "a.txt"}, {"a.txt", "link"}};
    for (const auto& twice : names) {
        SCOPED_TRACE(testing::PrintToString(twice));
        WriteBytes(dir / "a.txt", "x\n");
        fs::remove(dir / "a.txt~");
        std::vector<std::string> args = {"-i", "-f", "unix", "-t", "mac", "--backup"};
        args.insert(args.end(), twice.begin(), twice.end());
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(ReadBytes(dir / "a.txt"), "x\r");
        EXPECT_EQ(ReadBytes(dir / "a.txt~"), "x\n");
        EXPECT_EQ(dir.Names().size(), 3u);
    }
}

// A tree with links both ways, a repository's own folder and a binary file: the order is by name
// in each folder, and nothing outside the tree is touched.
TEST_F(CliModesTest, RecursiveConvertsTheTreeInNameOrderAndLeavesLinksAndGitAlone) {
    fs::create_directories(dir / "tree/b");
    fs::create_directories(dir / "tree/.git/objects");
    fs::create_directories(dir / "outside");
    WriteBytes(dir / "tree/z.txt", "z\r\n");
    WriteBytes(dir / "tree/a.txt", "a\r\n");
    WriteBytes(dir / "tree/b/c.txt", "c\r\n");
    WriteBytes(dir / "tree/.git/config", "g\r\n");
    WriteBytes(dir / "tree/bin.dat", std::string("\0\r\n", 3));
    WriteBytes(dir / "outside/o.txt", "o\r\n");
    fs::create_directory_symlink("../outside", dir / "tree/link-to-folder");
    fs::create_symlink("../outside/o.txt", dir / "tree/link-to-file");

    const CliResult r = Run({"-r", "-v", "-i", "-t", "unix", "tree"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err,
              "tarvelin-cli: converted tree/a.txt\n"
              "tarvelin-cli: converted tree/b/c.txt\n"
              "tarvelin-cli: skipped tree/bin.dat: not text (a NUL byte, or a UTF-16 or UTF-32 "
              "byte-order mark)\n"
              "tarvelin-cli: converted tree/z.txt\n");
    EXPECT_EQ(ReadBytes(dir / "tree/a.txt"), "a\n");
    EXPECT_EQ(ReadBytes(dir / "tree/b/c.txt"), "c\n");
    EXPECT_EQ(ReadBytes(dir / "tree/.git/config"), "g\r\n");
    EXPECT_EQ(ReadBytes(dir / "outside/o.txt"), "o\r\n");

    // A check of the same tree names nothing now but the file that is not text is skipped.
    const CliResult check = Run({"-r", "--check", "-t", "unix", "tree/"});
    EXPECT_EQ(check.exitStatus, 0) << check.out;
    EXPECT_EQ(check.out, "");
}

// The tree changes once the walk has listed it and before its files are opened: standard input,
// named first, is read only after every operand is listed. A link planted below the folder named
// is refused with the system's reason wherever it leads, and so is that folder swapped for
// another; the files the walk found still there go on. The folder named may itself be a link.
TEST_F(CliModesTest, RecursiveOpensOnlyWhatTheWalkFound) {
    const std::string kLoop = "(Too many levels of symbolic links)";
    const std::string kChanged = "(it changed while it was converted)";
    struct Case {
        const char* name;
        const char* root;  // the folder named
        void (*change)(const std::string& dir);
        std::vector<std::string> refused;  // "path (reason)"
        bool othersGoOn = true;            // a.txt and z.txt are converted or checked
    };
    const Case cases[] = {
        {"a folder below swapped for a link",
         "t",
         [](const std::string& dir) {
             fs::rename(dir + "/t/sub", dir + "/t/sub.old");
             fs::create_directory_symlink("../out/sub", dir + "/t/sub");
         },
         {"t/sub/f " + kLoop}},
        {"the file swapped for a link",
         "t",
         [](const std::string& dir) {
             fs::create_symlink("../../out/sub/f", dir + "/t/sub/planted");
             fs::rename(dir + "/t/sub/planted", dir + "/t/sub/f");
         },
         {"t/sub/f " + kLoop}},
        {"the folder named swapped for a link",
         "t",
         [](const std::string& dir) {
             fs::rename(dir + "/t", dir + "/t.old");
             fs::create_directory_symlink("out", dir + "/t");
         },
         {"t/a.txt " + kChanged, "t/sub/f " + kChanged, "t/z.txt " + kChanged},
         false},
        {"the folder named is a link", "link-to-t", [](const std::string&) {}, {}},
    };
    struct Mode {
        std::vector<std::string> args;
        const char* out;  // with every file as the walk found it
    };
    const Mode modes[] = {
        {{"-i", "-t", "unix"}, "x\n"},
        {{"-t", "unix"}, "x\n"},
        {{"--check", "-t", "unix"}, "ROOT/a.txt\nROOT/z.txt\n"},
    };
    for (const Case& c : cases) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::string(c.name) + ", " + mode.args[0]);
            for (const char* made : {"t", "t.old", "out", "link-to-t"}) fs::remove_all(dir / made);
            fs::create_directories(dir / "t/sub");
            fs::create_directories(dir / "out/sub");
            fs::create_directory_symlink("t", dir / "link-to-t");
            WriteBytes(dir / "t/a.txt", "a\r\n");
            WriteBytes(dir / "t/sub/f", "f\n");
            WriteBytes(dir / "t/z.txt", "z\r\n");
            WriteBytes(dir / "out/a.txt", "SECRET\r\n");
            WriteBytes(dir / "out/sub/f", "SECRET\r\n");
            WriteBytes(dir / "out/z.txt", "SECRET\r\n");

            CliRun run;
            run.args = mode.args;
            run.args.insert(run.args.end(), {"-r", "-", c.root});
            run.input = "x\n";
            run.onceInputRead = [&] { c.change(dir.Path()); };
            const CliResult r = RunCli(run, dir.Path());

            std::string err;
            for (const std::string& refused : c.refused)
                err += "tarvelin-cli: Cannot open file " + refused + "\n";
            EXPECT_EQ(r.err, err);
            EXPECT_EQ(r.exitStatus, c.refused.empty() && mode.args[0] != "--check" ? 0 : 1);
            std::string out = mode.out;
            for (std::size_t at; (at = out.find("ROOT")) != std::string::npos;)
                out.replace(at, 4, c.root);
            if (!c.othersGoOn && mode.args[0] == "--check") out.clear();
            EXPECT_EQ(r.out, out);
            if (c.othersGoOn && mode.args[0] == "-i") {
                EXPECT_EQ(ReadBytes(dir / "t/z.txt"), "z\n");
            }
            for (const char* name : {"a.txt", "sub/f", "z.txt"}) {
                EXPECT_EQ(ReadBytes(dir / "out/" + name), "SECRET\r\n") << name;
                EXPECT_FALSE(Exists(dir / "out/" + name + ".tLv")) << name;
            }
        }
    }
}

// "--files0-from=<(find . -print0)" names a pipe, as does a FIFO: read as a list, like du does.
TEST_F(CliModesTest, FilesFromAPipe) {
    WriteBytes(dir / "a.txt", "1\r\n");
    const CliResult r =
        Run({"--files0-from=/dev/stdin", "-i", "-t", "unix"}, std::string("a.txt\0", 6));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "1\n");

    const CliResult folder = Run({"--files0-from=.", "-i", "-t", "unix"});
    EXPECT_EQ(folder.exitStatus, 1);
    EXPECT_EQ(folder.err, "tarvelin-cli: Cannot open file . (not a regular file or a pipe)\n");
}

// A tmpfs mounted inside the tree is another file system: left alone unless asked.
TEST_F(CliModesTest, RecursiveStaysOnTheFileSystemOfTheFolderNamed) {
    fs::create_directories(dir / "tree/mnt");
    if (::geteuid() != 0 ||
        std::system(("mount -t tmpfs tarvelin-cli-test " + dir / "tree/mnt 2>/dev/null").c_str()) !=
            0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    WriteBytes(dir / "tree/mnt/m.txt", "m\r\n");
    WriteBytes(dir / "tree/t.txt", "t\r\n");
    const CliResult r = Run({"-r", "-i", "-t", "unix", "tree"});
    const std::string kept = ReadBytes(dir / "tree/mnt/m.txt");
    const CliResult crossing = Run({"-r", "--cross-file-systems", "-i", "-t", "unix", "tree"});
    const std::string crossed = ReadBytes(dir / "tree/mnt/m.txt");
    std::system(("umount " + dir / "tree/mnt").c_str());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(ReadBytes(dir / "tree/t.txt"), "t\n");
    EXPECT_EQ(kept, "m\r\n");
    EXPECT_EQ(crossing.exitStatus, 0);
    EXPECT_EQ(crossed, "m\n");
}

// Sections by glob, a nested .editorconfig that overrides its parent, and root = true that
// stops the search: each file gets its own target, a file without end_of_line is left alone.
TEST_F(CliModesTest, EditorConfigGivesEachFileItsTarget) {
    fs::create_directories(dir / "outer/proj/sub");
    WriteBytes(dir / "outer/.editorconfig", "[*.txt]\nend_of_line = cr\n");
    WriteBytes(dir / "outer/proj/.editorconfig",
               "root = true\n[*.txt]\nend_of_line = lf\n[*.bat]\nend_of_line = crlf\n"
               "[*.md]\nindent_style = tab\n");
    WriteBytes(dir / "outer/proj/sub/.editorconfig", "[*.txt]\nend_of_line = crlf\n");
    WriteBytes(dir / "outer/proj/a.txt", "a\r\nb\n");
    WriteBytes(dir / "outer/proj/run.bat", "a\nb\n");
    WriteBytes(dir / "outer/proj/readme.md", "a\r\n");
    WriteBytes(dir / "outer/proj/sub/c.txt", "c\n");
    WriteBytes(dir / "outer/other.txt", "o\n");

    const CliResult check = Run({"--editorconfig", "--check", "-r", "outer"});
    EXPECT_EQ(check.exitStatus, 1);
    EXPECT_EQ(check.out,
              "outer/other.txt\nouter/proj/a.txt\nouter/proj/run.bat\nouter/proj/sub/c.txt\n");

    const CliResult convert = Run({"--editorconfig", "--from=any", "-i", "-r", "outer"});
    EXPECT_EQ(convert.exitStatus, 0) << convert.err;
    EXPECT_EQ(ReadBytes(dir / "outer/other.txt"), "o\r");
    EXPECT_EQ(ReadBytes(dir / "outer/proj/a.txt"), "a\nb\n");
    EXPECT_EQ(ReadBytes(dir / "outer/proj/run.bat"), "a\r\nb\r\n");
    EXPECT_EQ(ReadBytes(dir / "outer/proj/readme.md"), "a\r\n");
    EXPECT_EQ(ReadBytes(dir / "outer/proj/sub/c.txt"), "c\r\n");
    EXPECT_EQ(Run({"--editorconfig", "--check", "-r", "outer"}).exitStatus, 0);
}

// The library opens every .editorconfig from the root down and takes one it cannot open for
// none: a pipe there would hold the run forever, and an unreadable one would pass a check.
TEST_F(CliModesTest, EditorConfigThatCannotBeReadFailsTheFilesItGoverns) {
    struct Case {
        const char* name;
        void (*plant)(const std::string& path);
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"a link to a device",
         [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
        {"a link to itself",
         [](const std::string& path) { fs::create_symlink(".editorconfig", path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "outer");
        fs::create_directories(dir / "outer/proj");
        c.plant(dir / "outer/.editorconfig");
        WriteBytes(dir / "outer/proj/.editorconfig", "root = true\n[*]\nend_of_line = lf\n");
        WriteBytes(dir / "outer/proj/a.txt", "a\r\n");
        for (const char* mode : {"--check", "-i"}) {
            const CliResult r = Run({"--editorconfig", mode, "outer/proj/a.txt"});
            EXPECT_EQ(r.exitStatus, 1) << mode;
            EXPECT_NE(r.err.find("Cannot open file " + dir / "outer/.editorconfig"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(ReadBytes(dir / "outer/proj/a.txt"), "a\r\n");
    }
    // A folder of that name holds no sections, as the library reads it.
    fs::remove_all(dir / "outer");
    fs::create_directories(dir / "outer/.editorconfig");
    WriteBytes(dir / "outer/a.txt", "a\r\n");
    EXPECT_EQ(Run({"--editorconfig", "--check", "outer/a.txt"}).exitStatus, 0);
}
#endif

}  // namespace
}  // namespace tarvelin::test
