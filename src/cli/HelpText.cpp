/*
 * Builds the texts the program prints about itself: the full help, the short usage note and the
 * version. One usage line serves both the help and the note, so the two cannot differ in it. The
 * help's body is joined at compile time from adjacent string literals, some of them chosen by
 * _WIN32, so a build carries just the paragraphs of its own platform. The functions change no
 * state, may be called in any order and return a new string that ends in a line break.
 */
#include "HelpText.h"

#include "Version.h"

namespace tarvelin::cli {

namespace {

// Ends in its own line break because both users append their next text directly to it. Without it
// the help would run on as "[FILE]...Convert the line breaks" in a single line.
constexpr const char* kUsageLine = "Usage: tarvelin-cli [OPTION]... [--] [FILE]...\n";

// Raw literals keep backslashes as typed: \n and \xHH in the --info paragraph are shown to the
// reader, not turned into bytes. The text must therefore never hold a closing parenthesis directly
// followed by a double quote, which would end the literal. Line breaks count as well: a piece
// whose opening parenthesis is followed by a line break starts a new paragraph, while the Ctrl+C
// pieces begin with text at once and so continue the exit status paragraph. The semicolon after
// the last #endif ends the declaration on either platform.
constexpr const char* kHelp =
    R"(Convert the line breaks of text files between Unix (LF), Macintosh (CR) and
DOS (CR LF). Without --in-place each FILE is left as it is and the result goes
to FILE.tLv beside it. With no FILE, or a FILE of -, standard input is
converted to standard output.

  -f, --from=STYLE   line breaks of the files: unix (or lf), mac (or cr), dos
                       (or crlf), auto (the default) to detect them, or any
  -t, --to=STYLE     line breaks to write: unix (lf), mac (cr) or dos (crlf,
                       the default)
  -i, --in-place     replace each FILE instead of writing FILE.tLv
      --backup[=SUFFIX]  with --in-place, keep the old content of each file
                       replaced as FILE followed by SUFFIX (~ by default)
  -c, --check        change nothing; print the name of each FILE that is not
                       wholly in the --to style, and exit 1 if there is one
  -n, --info         write nothing; print a line about each FILE (see below)
  -0, --null         end each name that --check or --info prints with a NUL
                       byte instead of a line break, for xargs -0
  -r, --recursive    convert every file under each FILE that is a folder
      --cross-file-systems  with --recursive, also enter folders of other
                       file systems
      --editorconfig  take each file's --to style from the end_of_line
                       that its .editorconfig files give; files they give
                       none are left alone
      --files0-from=F  read the FILEs from F (- for standard input), each name
                       ending with a NUL byte, as find -print0 writes them
  -k, --keep-date    give the result the modification time of its FILE
      --force        convert files that are plainly not text too
      --skip-binary  skip files that are plainly not text (the default)
  -q, --quiet        print nothing but errors
  -v, --verbose      print a line on standard error for each FILE
  -h, --help         print this help and exit
  -V, --version      print the version and exit

Mixed files and git: auto follows the first line break of a file, so a file
that mixes styles keeps its other breaks as data (LF, CR LF, LF to dos gives
CR LF, CR CR LF, CR LF). --from=any takes every CR LF, every lone CR and every
lone LF as one line break and writes each as the --to style, so the result is
in one style and never gains a doubled CR: use it in a git filter, a clean-up
of a repository, or with --editorconfig.

Files are handled in the order given (a name given twice is converted twice).
A FILE that fails is reported on standard error and the others are still
converted. --in-place writes the result to a temporary file in the same folder
and renames it over the FILE, which keeps its permission bits (and its owner
where allowed); a symbolic link stays a link. Read-only files and files with
several hard links are refused. With --backup the file that is replaced
becomes FILE~ (or FILE and the SUFFIX given), an existing file of that name is
replaced, and a link there is replaced as a name, never followed. On a
terminal, a run that takes longer than half a second shows a progress bar on
standard error.

Converting the bytes of a file that is not text corrupts it: a file with a NUL
byte in its first 32 KiB, or that begins with a UTF-16 or UTF-32 byte-order
mark, is left as it is and named on standard error (unless --quiet), and
standard input that is not text goes to standard output unchanged; the exit
status stays 0. --force converts such files too. A folder given as a FILE is
skipped the same way, unless --recursive is given: then every regular file
under it is converted, in the order of their names in each folder, without
following symbolic links (in the tree, links are left alone), skipping the
folders .git, .hg and .svn, and without entering folders of another file
system than the folder named unless --cross-file-systems is given.
--keep-date sets the time on the new file before it replaces anything.

--check reads each FILE, changes nothing and prints the name of each FILE
that is not wholly in the --to style: a file that mixes styles is not, a file
without any line break is. Exit status: 0 when every FILE is, 1 when any is
not or cannot be read. With --editorconfig, each file is checked against its
end_of_line, so that a CI job can check that a tree follows its .editorconfig:
tarvelin-cli --check --editorconfig -r .

Auto Detect: an LF before any CR means unix; after the first CR, the next LF
(however far) means dos and the next CR means mac. A text with neither is
copied unchanged, and so is a text already in the --to style. Standard input
is converted in blocks as it arrives; with auto, the text from its first CR to
the byte that decides is held in memory until that byte comes, so a stream
whose first CR is followed by no CR or LF for a long way is held in memory.

--info prints five fields separated by spaces: the number of CR LF pairs, of
lone LFs and of lone CRs, the style auto would pick (unix, mac, dos or none),
and the name. A name that holds a line break, a tab or another control
character (or begins with $') is written in the shell's $'...' form, with \n,
\t, \r, \e, \\, \' and \xHH for other control bytes, so that the shell reads
it back as the name; every other name, UTF-8 and other bytes above 127
included, is written as it is. With --null, names are written as they are.
)"
#ifdef _WIN32
    R"(
On Windows, /? prints this help, and every other argument that begins with / is
a FILE. Wildcards (* and ?) in the last part of a FILE are expanded by
tarvelin-cli itself, with the system's rules, since the command prompt leaves
them as they are: *.txt and logs\?.log name the matching files in name order,
without folders and hidden or system files. A pattern that matches nothing
stays as it is and fails as a missing file.
)"
#endif
    R"(
Exit status: 0 when every FILE was converted (or skipped), 1 when any failed
(or, with --check, is not in the --to style), 2 for a usage error or when
--from equals --to.
)"
#ifdef _WIN32
    R"(Ctrl+C, Ctrl+Break or closing the console window ends the run: the file in
progress is left as it was, without a temporary file, and the exit status is
that of a program ended by Ctrl+C (STATUS_CONTROL_C_EXIT: -1073741510 in
%errorlevel%; a batch file sees it with "if %errorlevel% neq 0" or ||).
)"
#else
    R"(Ctrl+C (SIGINT), SIGTERM, SIGHUP and the other signals that end a program end
the run: the file in progress is left as it was, without a temporary file,
and the exit status is the signal's (130 for Ctrl+C). When whoever reads
standard output goes away (| head), the run ends quietly, by SIGPIPE.
)"
#endif
    ;

}  // namespace

// The text repeats what other code decides, so the two have to change together: the five --info
// fields follow the order in InfoLine, and the wildcard rules are those of ExpandWildcards on
// Windows. The status values are derived: 130 is 128 + 2, the number of SIGINT, and -1073741510 is
// 0xC000013A read as a signed 32-bit number, 3221225786 - 4294967296.
std::string HelpText() { return std::string(kUsageLine) + kHelp; }

std::string ShortUsage() {
    // The first operand has to be a std::string, since two plain character pointers cannot be
    // added. The second line brings its own line break, so a caller need not add one.
    return std::string(kUsageLine) + "Try 'tarvelin-cli --help' for more information.\n";
}

std::string VersionText() {
    // The sum runs from left to right: the std::string made first takes in the version, then the
    // remaining literals, which the compiler has already joined into one.
    return std::string("tarvelin-cli ") + kVersion +
           "\n"
           "Copyright (c) 2026 Brantwick\n"
           "This is free software under the MIT licence; there is NO WARRANTY.\n";
}

}  // namespace tarvelin::cli
