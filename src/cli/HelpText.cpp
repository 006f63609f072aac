/*
 * Builds the texts the command line can answer with instead of converting: the full help, the
 * short usage and the version. The help is one string that the preprocessor assembles per
 * platform, so Windows and the other systems each print only the paragraphs meant for them. The
 * usage line stands apart because both the full help and the short usage begin with it.
 * ParseCommandLine calls these functions and puts the result in its output or error text; nothing
 * here writes to a stream.
 */
#include "HelpText.h"

#include "Version.h"

namespace tarvelin::cli {

namespace {

// Ends in a newline, since HelpText and ShortUsage append their next line directly.
constexpr const char* kUsageLine = "Usage: tarvelin-cli [OPTION]... [--] FILE...\n";

// Adjacent raw literals that the compiler joins into one, with the #ifdef blocks choosing among
// them. In a raw literal line breaks and backslashes are printed as typed, so \n in the --info
// paragraph shows as two characters, and a closing parenthesis directly followed by a double quote
// would end the text early. A literal that opens with an empty line starts a new paragraph; the
// SIGPIPE one has none and so continues the exit status. The defaults and values named here must
// be kept in step with Options and ParseStyle, which do not read this text.
constexpr const char* kHelp =
    R"(Convert the line breaks of text files between Unix (LF), Macintosh (CR) and
DOS (CR LF). Without --in-place each FILE is left as it is and the result goes
to FILE.tLv beside it. A FILE of - converts standard input to standard output.

  -f, --from=STYLE   line breaks of the files: unix, mac, dos, or auto (the
                       default) to detect them
  -t, --to=STYLE     line breaks to write: unix, mac or dos (the default)
  -i, --in-place     replace each FILE instead of writing FILE.tLv
  -n, --info         write nothing; print a line about each FILE (see below)
  -k, --keep-date    give the result the modification time of its FILE
      --skip-binary  leave a FILE that is plainly not text untouched and say
                       so: a NUL byte in its first 32 KiB, or a UTF-16 or UTF-32
                       byte-order mark
  -q, --quiet        print nothing but errors
  -v, --verbose      print a line on standard error for each FILE
  -h, --help         print this help and exit
  -V, --version      print the version and exit

Files are handled in the order given (a name given twice is converted twice).
A FILE that fails is reported on standard error and the others are still
converted. --in-place writes the result to a temporary file in the same folder
and renames it over the FILE, which keeps its permission bits (and its owner
where allowed); a symbolic link stays a link. Read-only files and files with
several hard links are refused. On a terminal, a run that takes longer than
half a second shows a progress bar on standard error.

Converting the bytes of a file that is not text corrupts it. With --skip-binary
such a FILE is named on standard error (unless --quiet) and left as it is, and
standard input that is not text goes to standard output unchanged. --keep-date
sets the time on the new file before it replaces anything.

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
included, is written as it is.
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
Exit status: 0 when every FILE was converted (or skipped), 1 when any failed, 2
for a usage error or when --from equals --to.
)"
#ifndef _WIN32
    R"(When whoever reads standard output goes away (| head), the run ends quietly,
by SIGPIPE.
)"
#endif
    ;

}  // namespace

std::string HelpText() { return std::string(kUsageLine) + kHelp; }

std::string ShortUsage() {
    return std::string(kUsageLine) + "Try 'tarvelin-cli --help' for more information.\n";
}

// The leading std::string makes each + an append; the literals after kVersion are already joined
// into one at compile time.
std::string VersionText() {
    return std::string("tarvelin-cli ") + kVersion +
           "\n"
           "Copyright (c) 2026 Brantwick\n"
           "This is free software under the MIT licence; there is NO WARRANTY.\n";
}

}  // namespace tarvelin::cli
