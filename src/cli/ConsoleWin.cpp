#include <fcntl.h>
#include <io.h>
// <shellapi.h> needs <windows.h> before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <initializer_list>

#include "Console.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

bool ConsoleMode(int fd, DWORD& mode) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

}  // namespace

ProgramArguments::ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide != nullptr) {
        for (int i = 0; i < count; ++i) arguments_.push_back(WideToUtf8(wide[i]));
        ::LocalFree(wide);
    } else {
        arguments_.assign(argv, argv + argc);
    }
    for (auto& argument : arguments_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
}

void PrepareStandardStreams() {
    // The C runtime opens them in text mode, which would turn LF into CR LF on the way out and
    // stop reading at the first Ctrl+Z on the way in.
    for (const int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
    // File names travel as UTF-8; a console shows them as such only when told so. And let it
    // understand the escape sequences that redraw the progress line.
    ::SetConsoleOutputCP(CP_UTF8);
    DWORD mode = 0;
    if (ConsoleMode(2, mode))
        ::SetConsoleMode(reinterpret_cast<HANDLE>(::_get_osfhandle(2)),
                         mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

// The C runtime's _isatty also says yes for NUL and other character devices; only a console
// has a console mode.
bool IsTerminal(int fd) {
    DWORD mode = 0;
    return ConsoleMode(fd, mode);
}

}  // namespace tarvelin
