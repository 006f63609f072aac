/*
 * Starts programs with redirected standard streams, in two ways that share one launcher.
 * RunProcess sees a program through to its end: input goes in by a pipe, and captured output lands
 * in files that are read back after the exit. RunningProcess leaves the program alive and reads
 * its mixed output from a pipe as it comes; HeldOpenByOtherProcess uses it to run this same
 * executable as a helper. Either way the child's pipe ends are closed here straight after the
 * start, since a pipe reports its end only when the other side has no handle left.
 */
#include "WinProcess.h"

#include <stdexcept>

#include "WinTestFolder.h"
#include "engine/io/WinStrings.h"
#include "window/system/Paths.h"

namespace tarvelin::wintest {

namespace {

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

// A pipe of which the child inherits the reading end, or else the writing end.
Pipe MakePipe(bool childReads) {
    // Both ends start out inheritable, and the flag is then cleared on this process's end. A child
    // that inherited the writing end of its own input would never see that input end.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Pipe pipe;
    if (!::CreatePipe(&pipe.read, &pipe.write, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(childReads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

// A capture file goes when its last handle closes; a file the caller named stays.
HANDLE InheritableFile(const std::wstring& name, bool capture) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const DWORD flags =
        capture ? FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE : FILE_ATTRIBUTE_NORMAL;
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make a capture file");
    return file;
}

// Call it once the program has ended. The child writes through an inherited handle that shares
// this one's file position, which therefore stands at the end of the output until it is moved
// back.
std::string ReadFromStart(HANDLE file) {
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    return bytes;
}

HANDLE Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& folder, HANDLE in, HANDLE out, HANDLE err) {
    // Not const, as CreateProcessW may write into the command line it is given.
    std::wstring line = CommandLine(program, arguments);
    const std::wstring directory = Utf8ToWide(folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    // A bare name ("reg.exe") is looked up on the search path; a path is taken as it is.
    const bool bare = program.find_first_of("\\/:") == std::string::npos;
    const std::wstring application = bare ? std::wstring() : SystemPath(program);
    if (!::CreateProcessW(bare ? nullptr : application.c_str(), line.data(), nullptr, nullptr, TRUE,
                          0, nullptr, directory.empty() ? nullptr : directory.c_str(), &startup,
                          &info))
        throw std::runtime_error("cannot start " + program);
    ::CloseHandle(info.hThread);
    return info.hProcess;
}

// Carries on after a partial write and gives up quietly on a failed one, as a program may exit
// without reading all its input.
void WriteAll(HANDLE handle, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD n = 0;
        if (!::WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n,
                         nullptr))
            break;  // the program stopped reading
        done += n;
    }
}

}  // namespace

ProcessResult RunProcess(const ProcessRun& run) {
    // Output goes to files, so that neither stream can fill up while the other is waited for.
    static LONG counter = 0;
    // Process id and counter keep the names apart: the first run in process 1234 uses
    // tarvelin-capture-1234-1.out and .err, the next tarvelin-capture-1234-2.
    const std::wstring stem = SystemPath(SystemTempFolder()) + L"tarvelin-capture-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::InterlockedIncrement(&counter));
    const bool captureOut = run.stdoutPath.empty();
    const HANDLE out =
        InheritableFile(captureOut ? stem + L".out" : SystemPath(run.stdoutPath), captureOut);
    HandleCloser closeOut(out);
    const HANDLE err = InheritableFile(stem + L".err", true);
    HandleCloser closeErr(err);
    const Pipe in = MakePipe(true);
    HandleCloser inRead(in.read);
    HandleCloser inWrite(in.write);
    const HANDLE process = Start(run.program, run.arguments, run.folder, in.read, out, err);
    HandleCloser closeProcess(process);
    // Must come before the write: with a reading end still open here, input for a program that has
    // exited could fill the pipe and block instead of failing.
    inRead.Close();
    ::Sleep(static_cast<DWORD>(run.inputDelay.count()));
    WriteAll(in.write, run.input);
    inWrite.Close();  // the end of its input
    ::WaitForSingleObject(process, INFINITE);

    ProcessResult result;
    ::GetExitCodeProcess(process, &result.exitCode);
    if (captureOut) result.out = ReadFromStart(out);
    result.err = ReadFromStart(err);
    return result;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const std::string& folder) {
    return RunProcess(ProcessRun{program, arguments, input, {}, folder, {}});
}

RunningProcess::RunningProcess(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::string& folder) {
    const Pipe in = MakePipe(true);
    const Pipe err = MakePipe(false);
    try {
        process_ = Start(program, arguments, folder, in.read, err.write, err.write);
    } catch (...) {
        // No destructor runs for a constructor that throws, so the pipe handles are closed by
        // hand.
        for (HANDLE h : {in.read, in.write, err.read, err.write}) ::CloseHandle(h);
        throw;
    }
    ::CloseHandle(in.read);
    ::CloseHandle(err.write);
    input_ = in.write;
    outRead_ = err.read;
}

// A program still running is ended with exit code 1 and then waited for, since TerminateProcess
// returns before the process is gone.
RunningProcess::~RunningProcess() {
    if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) ::TerminateProcess(process_, 1);
    Wait();
    EndInput();
    for (HANDLE h : {process_, outRead_}) ::CloseHandle(h);
}

// Can be called again, as the destructor does after an earlier call: the null handle marks the
// input as closed.
void RunningProcess::EndInput() {
    if (input_ != nullptr) ::CloseHandle(input_);
    input_ = nullptr;
}

bool RunningProcess::ReadOutputUntil(const std::string& marker) {
    char buffer[256];
    DWORD n = 0;
    // Searches everything read so far, so a marker split over two reads ("he", then "ld") is
    // found, and one that came earlier returns true without reading.
    while (out_.find(marker) == std::string::npos) {
        if (!::ReadFile(outRead_, buffer, sizeof buffer, &n, nullptr) || n == 0) return false;
        out_.append(buffer, n);
    }
    return true;
}

// Neither ends the input nor reads the output, so a program that waits for either must be served
// first. Later calls give the same code.
DWORD RunningProcess::Wait() {
    ::WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    return code;
}

std::string SelfPath() { return ExecutableFileName(); }

HeldOpenByOtherProcess::HeldOpenByOtherProcess(const std::string& path)
    : process_(SelfPath(), {"--hold-open", path}, "") {
    // Its word that the file is held (or its end, when it could not open it).
    if (!process_.ReadOutputUntil("held")) {
        process_.Wait();
        throw std::runtime_error("the other process could not hold " + path);
    }
}

HeldOpenByOtherProcess::~HeldOpenByOtherProcess() {
    process_.EndInput();  // it lets go
    // The wait makes sure the file is released before the destructor returns.
    process_.Wait();
}

}  // namespace tarvelin::wintest
