#pragma once

// Starting other processes from the Windows tests: the programs under test, and this test
// program itself in one of its helper roles (WinTestMain.cpp).

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace tarvelin::wintest {

struct ProcessResult {
    DWORD exitCode = 0;
    std::string out;
    std::string err;
};

struct ProcessRun {
    std::string program;
    std::vector<std::string> arguments;
    std::string input;                        // standard input's bytes
    std::chrono::milliseconds inputDelay{0};  // held back this long before they are sent
    std::string folder;                       // its current directory, unless empty
    std::string stdoutPath;                   // a file for standard output instead of capturing
};

// Runs the program and waits for it. Raises std::runtime_error when it cannot be started.
ProcessResult RunProcess(const ProcessRun& run);
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input = "", const std::string& folder = "");

// A program started and left to run, its standard output and error read through one pipe;
// ended, if still running, when this goes. It gets this program's console, and standard input
// that ends only when told.
class RunningProcess {
  public:
    RunningProcess(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder);
    ~RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    // Reads its output until `marker` has come (true) or it ends (false).
    bool ReadOutputUntil(const std::string& marker);
    void EndInput();
    const std::string& Output() const { return out_; }
    // Waits for its end; its exit code.
    DWORD Wait();

  private:
    HANDLE process_ = nullptr;
    HANDLE input_ = nullptr;
    HANDLE outRead_ = nullptr;
    std::string out_;
};

// This test program's own file name.
std::string SelfPath();

// Another process that holds `path` open for reading (sharing everything) until this goes.
class HeldOpenByOtherProcess {
  public:
    explicit HeldOpenByOtherProcess(const std::string& path);
    ~HeldOpenByOtherProcess();
    HeldOpenByOtherProcess(const HeldOpenByOtherProcess&) = delete;
    HeldOpenByOtherProcess& operator=(const HeldOpenByOtherProcess&) = delete;

  private:
    RunningProcess process_;
};

}  // namespace tarvelin::wintest
