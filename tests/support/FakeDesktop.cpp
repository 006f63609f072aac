#include "FakeDesktop.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

namespace tarvelin::test {

namespace {

// Appends a mark that no argument here holds, then each argument, every one ending in a NUL, so
// that any byte survives.
std::string Recorder(const std::string& log) {
    return "#!/bin/sh\n{ printf '\\001start\\0'; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; "
           "} >> '" +
           log + "'\n";
}

std::vector<std::vector<std::string>> Starts(const std::string& log) {
    std::vector<std::vector<std::string>> starts;
    std::string bytes;
    try {
        bytes = ReadBytes(log);
    } catch (...) {
        return starts;
    }
    std::size_t begin = 0;
    for (std::size_t end; (end = bytes.find('\0', begin)) != std::string::npos; begin = end + 1) {
        const std::string field = bytes.substr(begin, end - begin);
        if (field == "\001start")
            starts.emplace_back();
        else if (!starts.empty())
            starts.back().push_back(field);
    }
    return starts;
}

}  // namespace

FakeDesktop::FakeDesktop() {
    namespace fs = std::filesystem;
    for (const char* sub : {"config", "data/applications", "shared", "bin", "none"})
        fs::create_directories(root_ / sub);
    fs::create_directory_symlink("/usr/share/mime", root_ / "shared/mime");
    for (const char* program : {"tarvelin-test-editor", "tarvelin-test-opener"}) {
        const std::string script = root_.Write(std::string("bin/") + program,
                                               Recorder(root_ / (std::string(program) + ".log")));
        ::chmod(script.c_str(), 0755);
    }
    root_.Write("config/mimeapps.list",
                "[Default Applications]\n"
                "text/plain=tarvelin-test-editor.desktop\n"
                "x-scheme-handler/https=tarvelin-test-opener.desktop\n"
                "x-scheme-handler/mailto=tarvelin-test-opener.desktop\n");
    root_.Write("data/applications/tarvelin-test-editor.desktop",
                "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + EditorProgram() +
                    " --new-window %F\nMimeType=text/plain;\n");
    root_.Write("data/applications/tarvelin-test-opener.desktop",
                "[Desktop Entry]\nType=Application\nName=Opener\nExec=" +
                    (root_ / "bin/tarvelin-test-opener") +
                    " %U\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;\n");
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

bool FakeDesktop::WaitForStarts(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (EditorStarts().size() + OpenerStarts().size() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void FakeDesktop::ForgetStarts() const {
    std::filesystem::remove(root_ / "tarvelin-test-editor.log");
    std::filesystem::remove(root_ / "tarvelin-test-opener.log");
}

}  // namespace tarvelin::test
