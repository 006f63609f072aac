#include <windows.h>

#include <string>

#include "Spawn.h"
#include "engine/io/Exceptions.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

HANDLE OpenNul(DWORD access) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         OPEN_EXISTING, 0, nullptr);
}

// Starts the process with the given standard handles (inherited) and returns its handle, or
// nullptr. The system searches PATH for a program named without a folder.
HANDLE Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& folder, HANDLE input, HANDLE output, HANDLE error) {
    std::wstring line = CommandLine(program, arguments);
    const std::wstring directory = Utf8ToWide(folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(
        nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, nullptr,
        directory.empty() ? nullptr : directory.c_str(), &startup, &process);
    if (!started) return nullptr;
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

}  // namespace

void SpawnDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder) {
    const HANDLE nul = OpenNul(GENERIC_READ | GENERIC_WRITE);
    HandleCloser closeNul(nul);
    // Windows keeps no zombies: dropping the handle is all that not waiting takes.
    const HANDLE process = Start(program, arguments, folder, nul, nul, nul);
    if (process == nullptr) throw Exception("Cannot start " + program);
    ::CloseHandle(process);
}

std::optional<std::string> RunAndCapture(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         std::chrono::milliseconds timeout) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return std::nullopt;
    HandleCloser closeRead(readEnd);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const HANDLE nul = OpenNul(GENERIC_READ | GENERIC_WRITE);
    HandleCloser closeNul(nul);
    const HANDLE process = Start(program, arguments, "", nul, writeEnd, nul);
    ::CloseHandle(writeEnd);
    if (process == nullptr) return std::nullopt;
    HandleCloser closeProcess(process);

    // Polled rather than read blindly, so that a program that neither ends nor writes (or a
    // child of it that holds the pipe) cannot keep us past the deadline.
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool finished = false;
    for (;;) {
        DWORD available = 0;
        if (!::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) {
            finished = true;  // every writer has gone
            break;
        }
        if (available > 0) {
            std::string chunk(available, '\0');
            DWORD n = 0;
            if (!::ReadFile(readEnd, chunk.data(), available, &n, nullptr)) break;
            output.append(chunk, 0, n);
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        ::WaitForSingleObject(process, 10);
    }
    if (!finished) ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, INFINITE);
    DWORD status = 1;
    ::GetExitCodeProcess(process, &status);
    if (!finished || status != 0) return std::nullopt;
    return output;
}

}  // namespace tarvelin
