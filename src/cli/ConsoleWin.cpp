#include <fcntl.h>
#include <io.h>
// <shellapi.h> needs <windows.h> before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <initializer_list>

#include "Console.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

HANDLE ConsoleHandle(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) ? handle
                                                                             : INVALID_HANDLE_VALUE;
}

// What the session changed about the console, so that it can be put back. Written before the
// break handler is installed and only read afterwards, also by that handler's thread.
struct ConsoleChanges {
    UINT outputCodePage = 0;  // 0: left as it was
    HANDLE errorConsole = INVALID_HANDLE_VALUE;
    DWORD errorMode = 0;
    bool modeChanged = false;
    bool escapes = false;
};
ConsoleChanges changes;

void PutConsoleBack() {
    if (changes.outputCodePage != 0) ::SetConsoleOutputCP(changes.outputCodePage);
    if (changes.modeChanged) ::SetConsoleMode(changes.errorConsole, changes.errorMode);
}

// Ctrl+C, Ctrl+Break or a closed window end the process without unwinding main: the console,
// which the user keeps, gets its code page back first. FALSE lets the next handler run, which
// ends the process (tarvelin-cli's, after removing its temporary file, or the system's).
BOOL WINAPI PutConsoleBackOnBreak(DWORD) {
    PutConsoleBack();
    return FALSE;
}

}  // namespace

ConsoleSession::ConsoleSession() {
    // The C runtime opens them in text mode, which would turn LF into CR LF on the way out and
    // stop reading at the first Ctrl+Z on the way in.
    for (const int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
    // File names travel as UTF-8; a console shows them as such only when told so.
    const UINT codePage = ::GetConsoleOutputCP();
    if (codePage != 0 && codePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
        changes.outputCodePage = codePage;
    // Older consoles refuse the escape sequences; the progress bar then redraws with spaces.
    changes.errorConsole = ConsoleHandle(2);
    if (changes.errorConsole != INVALID_HANDLE_VALUE &&
        ::GetConsoleMode(changes.errorConsole, &changes.errorMode)) {
        if (changes.errorMode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) {
            changes.escapes = true;
        } else if (::SetConsoleMode(changes.errorConsole,
                                    changes.errorMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
            changes.escapes = changes.modeChanged = true;
        }
    }
    ::SetConsoleCtrlHandler(PutConsoleBackOnBreak, TRUE);
}

ConsoleSession::~ConsoleSession() {
    ::SetConsoleCtrlHandler(PutConsoleBackOnBreak, FALSE);
    PutConsoleBack();
}

cli::ProgressStyle ConsoleSession::ErrorProgressStyle() const {
    if (changes.errorConsole == INVALID_HANDLE_VALUE) return cli::ProgressStyle::None;
    return changes.escapes ? cli::ProgressStyle::Escapes : cli::ProgressStyle::Plain;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide != nullptr) {
        for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(wide[i]));
        ::LocalFree(wide);
    } else if (argc > 1) {
        arguments.assign(argv + 1, argv + argc);
    }
    return arguments;
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& files) {
    std::vector<std::string> expanded;
    for (const std::string& file : files) {
        // Neither character can be part of a Windows name, so the pattern cannot mean a file.
        if (file.find_first_of("*?") == std::string::npos) {
            expanded.push_back(file);
            continue;
        }
        const auto cut = file.find_last_of("\\/:");
        const std::string folder = cut == std::string::npos ? "" : file.substr(0, cut + 1);
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileExW(SystemPath(file).c_str(), FindExInfoBasic, &found,
                                                 FindExSearchNameMatch, nullptr, 0);
        if (search != INVALID_HANDLE_VALUE) {
            constexpr DWORD kLeftOut =
                FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
            do {
                if ((found.dwFileAttributes & kLeftOut) == 0) names.emplace_back(found.cFileName);
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
        if (names.empty()) {
            expanded.push_back(file);
            continue;
        }
        // The order NTFS lists a folder in, whatever the file system at hand returns.
        std::sort(names.begin(), names.end(), ListedBefore);
        for (const std::wstring& name : names) expanded.push_back(folder + WideToUtf8(name));
    }
    return expanded;
}

// The C runtime's _isatty also says yes for NUL and other character devices; only a console
// has a console mode.
bool IsTerminal(int fd) { return ConsoleHandle(fd) != INVALID_HANDLE_VALUE; }

// The console window's visible width, asked at each redraw: it follows a resize.
int ErrorTerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    const HANDLE console = ConsoleHandle(2);
    if (console == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(console, &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

// Anonymous pipes and consoles have no non-blocking mode here; should a read or write still
// report EAGAIN, the retry does not spin.
void WaitUntilReady(int, bool) { ::Sleep(1); }

}  // namespace tarvelin
