/*
 * Builds a small desktop out of files: shell scripts stand in for the programs, desktop entries
 * and a defaults list name them, and the XDG variables lead lookups there. Each script appends its
 * arguments to a log of its own below the root, and the query methods parse those logs afresh on
 * every call, so the files are the only state shared with the started programs. Programs run on
 * their own time, so a caller waits for the expected number of starts before reading their
 * arguments.
 */
#include "FakeDesktop.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

namespace tarvelin::test {

namespace {

// Appends a mark that no argument here holds, then each argument, every one ending in a NUL, so
// that any byte survives, then a mark of the end: a start is whole only once that is there. The
// record is written under a lock, so that programs started at once do not mix their records.
std::string Recorder(const std::string& log) {
    // Descriptor 9 stays open until the shell exits and holds the lock that long. The doubled
    // backslashes leave \001 and \0 for the shell's printf to turn into bytes. The log's path
    // stands in single quotes, so it must not contain one.
    return "#!/bin/sh\nexec 9>>'" + log +
           "'\nflock 9\n{ printf '\\001start\\0'; for a in \"$@\"; do printf '%s\\0' \"$a\"; "
           "done; printf '\\001end\\0'; } >&9\n";
}

// Turns a log back into argument lists, one per finished start, in the order they were written.
// For example, the fields \001start, --new-window, /tmp/a, \001end give one start with two
// arguments.
std::vector<std::vector<std::string>> Starts(const std::string& log) {
    std::vector<std::vector<std::string>> starts;
    std::string bytes;
    try {
        // Before the first start there is no log, which counts as no starts and not as an error.
        bytes = ReadBytes(log);
    } catch (...) {
        return starts;
    }
    std::vector<std::string> current;
    bool started = false;
    std::size_t begin = 0;
    // Only fields closed by a NUL are looked at, so a half-written last argument is left alone. An
    // empty argument is kept as an empty string.
    for (std::size_t end; (end = bytes.find('\0', begin)) != std::string::npos; begin = end + 1) {
        const std::string field = bytes.substr(begin, end - begin);
        if (field == "\001start") {
            current.clear();
            started = true;
        } else if (field == "\001end" && started) {
            starts.push_back(current);
            started = false;
        } else if (started) {
            current.push_back(field);
        }
    }
    // A start still being written is not counted yet.
    return starts;
}

}  // namespace

FakeDesktop::FakeDesktop(TextDefault textDefault) {
    namespace fs = std::filesystem;
    // "none" stays empty: XDG_CONFIG_DIRS points at it, so the system's own default applications
    // play no part.
    for (const char* sub : {"config", "data/applications", "shared", "bin", "none"})
        fs::create_directories(root_ / sub);
    // XDG_DATA_DIRS names only "shared", so this link is what still lets files be recognised by
    // type.
    fs::create_directory_symlink("/usr/share/mime", root_ / "shared/mime");
    for (const char* program : {"tarvelin-test-editor", "tarvelin-test-opener", "tarvelin"}) {
        const std::string script = root_.Write(std::string("bin/") + program,
                                               Recorder(root_ / (std::string(program) + ".log")));
        ::chmod(script.c_str(), 0755);
    }
    const bool tarvelinFirst = textDefault == TextDefault::Tarvelin;
    root_.Write("config/mimeapps.list",
                std::string("[Default Applications]\n") +
                    (tarvelinFirst ? "text/plain=tarvelin.desktop\n"
                                   : "text/plain=tarvelin-test-editor.desktop\n") +
                    "x-scheme-handler/https=tarvelin-test-opener.desktop\n"
                    "x-scheme-handler/mailto=tarvelin-test-opener.desktop\n");
    // %F stands for all the files of one launch, so a start is recorded as --new-window followed
    // by their paths.
    root_.Write("data/applications/tarvelin-test-editor.desktop",
                "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + EditorProgram() +
                    " --new-window %F\nMimeType=text/plain;\n");
    root_.Write("data/applications/tarvelin-test-opener.desktop",
                "[Desktop Entry]\nType=Application\nName=Opener\nExec=" +
                    (root_ / "bin/tarvelin-test-opener") +
                    " %U\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;\n");
    // With the editor as default none of these entries exist, and the editor is the only
    // application registered for plain text.
    if (tarvelinFirst) {
        root_.Write("data/applications/tarvelin.desktop",
                    "[Desktop Entry]\nType=Application\nName=Tarvelin\nExec=" +
                        (root_ / "bin/tarvelin") + " %F\nMimeType=text/plain;text/csv;\n");
        // Started by mistake, the running test program runs none of its tests.
        root_.Write("data/applications/userapp-tarvelin-A1B2C3.desktop",
                    "[Desktop Entry]\nType=Application\nName=tarvelin\nExec=" +
                        fs::read_symlink("/proc/self/exe").string() +
                        " --gtest_filter=-* %f\nMimeType=text/plain;\nNoDisplay=true\n");
        // GLib finds the applications registered for a type in this index, in this order.
        root_.Write("data/applications/mimeinfo.cache",
                    "[MIME Cache]\n"
                    "text/plain=tarvelin.desktop;userapp-tarvelin-A1B2C3.desktop;"
                    "tarvelin-test-editor.desktop;\n"
                    "text/csv=tarvelin.desktop;\n");
    }
    ::setenv("XDG_CURRENT_DESKTOP", "X-Tarvelin-Test", 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root_ / "none").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root_ / "shared").c_str(), 1);
}

std::vector<std::vector<std::string>> FakeDesktop::EditorStarts() const {
    return Starts(root_ / "tarvelin-test-editor.log");
}

std::vector<std::vector<std::string>> FakeDesktop::OpenerStarts() const {
    return Starts(root_ / "tarvelin-test-opener.log");
}

// The count runs from construction or from the last ForgetStarts, and more starts than asked for
// also satisfy it. The logs are checked before the clock, so even a zero timeout gets one look.
bool FakeDesktop::WaitForStarts(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (EditorStarts().size() + OpenerStarts().size() + TarvelinStarts().size() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<std::vector<std::string>> FakeDesktop::TarvelinStarts() const {
    return Starts(root_ / "tarvelin.log");
}

// The scripts open their logs for appending and so create them again. One that already has its log
// open would write to the removed file and its start would be lost, so wait for pending starts
// first.
void FakeDesktop::ForgetStarts() const {
    for (const char* log : {"tarvelin-test-editor.log", "tarvelin-test-opener.log", "tarvelin.log"})
        std::filesystem::remove(root_ / log);
}

}  // namespace tarvelin::test
