// The Windows tests' main. Besides running the tests, the program serves as the other process
// that some tests need, chosen by its first argument:
//   --hold-open FILE          opens FILE for reading, sharing it with anyone, writes "held" to
//                             standard output, and keeps it open until standard input ends
//   --print-arguments ARGS    writes each argument on a line of its own (UTF-8)
//   --write-command-line      writes the part of its command line after the program's name,
//                             as the system gave it, to command-line.txt in its current folder
//   --sleep MILLISECONDS      waits that long
// Copied under the name notepad.exe, it does what --write-command-line does, whatever its
// arguments: the shell's requests for Notepad then show what they pass.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
// <shellapi.h> needs <windows.h> before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "WinTestFolder.h"
#include "engine/io/WinStrings.h"

namespace {

using tarvelin::WideToUtf8;

std::vector<std::string> Arguments() {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(WideToUtf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

// The command line after the program's name, which may be quoted, and the blanks after it.
std::string CommandLineTail() {
    const std::wstring line = ::GetCommandLineW();
    std::size_t i = 0;
    if (!line.empty() && line[0] == L'"') {
        i = line.find(L'"', 1);
        i = i == std::wstring::npos ? line.size() : i + 1;
    } else {
        while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
    }
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    return WideToUtf8(line.substr(i));
}

int HoldOpen(const std::string& path) {
    const HANDLE file = ::CreateFileW(tarvelin::SystemPath(path).c_str(), GENERIC_READ,
                                      tarvelin::wintest::kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    char buffer[256];
    DWORD n = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &n, nullptr) &&
           n > 0) {
    }
    ::CloseHandle(file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Bytes as written: the C runtime would otherwise turn each LF into CR LF.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    const std::vector<std::string> arguments = Arguments();
    const std::string mode = arguments.size() > 1 ? arguments[1] : "";
    const std::string self = arguments.empty() ? "" : arguments[0];
    if (::lstrcmpiW(tarvelin::Utf8ToWide(self.substr(self.find_last_of("\\/") + 1)).c_str(),
                    L"notepad.exe") == 0) {
        std::ofstream("command-line.txt", std::ios::binary) << CommandLineTail();
        return 0;
    }
    if (mode == "--hold-open" && arguments.size() == 3) return HoldOpen(arguments[2]);
    if (mode == "--print-arguments") {
        for (std::size_t i = 2; i < arguments.size(); ++i)
            std::fwrite((arguments[i] + "\n").data(), 1, arguments[i].size() + 1, stdout);
        return 0;
    }
    if (mode == "--write-command-line") {
        std::ofstream("command-line.txt", std::ios::binary) << CommandLineTail();
        return 0;
    }
    if (mode == "--sleep" && arguments.size() == 3) {
        ::Sleep(static_cast<DWORD>(std::stoul(arguments[2])));
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
