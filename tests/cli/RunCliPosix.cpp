/*
 * Runs tarvelin-cli as a child process and gathers its exit status, its output, its error text and
 * its peak memory. RunCli sets up the files, pipes and terminal before the fork; the child only
 * puts them in place of its standard streams, changes folder and execs. The parent drains a
 * terminal or an output pipe on a thread of its own, so that it can sleep, resize, feed the input
 * and wait meanwhile. The results are put together only after the child has been reaped.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include "RunCli.h"
#include "support/TempFolder.h"

namespace tarvelin::test {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

// Outside the work folder, so that tests can list it exactly.
std::string CaptureFile() {
    // mkstemp writes the chosen name over the X's and creates the file. It has to exist by the
    // time the child opens it, since that open has no O_CREAT.
    std::string name =
        (std::filesystem::temp_directory_path() / "tarvelin-cli-out-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    Check(fd >= 0, "mkstemp");
    ::close(fd);
    return name;
}

std::string ReadAndRemove(const std::string& path) {
    std::string bytes = ReadBytes(path);
    ::unlink(path.c_str());
    return bytes;
}

// A pseudo-terminal whose master side is drained on a thread while the program runs.
class PseudoTerminal {
  public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        Check(master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0, "openpt");
        slaveName_ = ::ptsname(master_);
        // Holding the slave open ourselves keeps the master from reporting EIO before the
        // program has opened it.
        slave_ = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
        Check(slave_ >= 0, "open pty slave");
    }
    // The slave goes first: with no slave side left open the reader's blocked read ends and the
    // join can return. After Text() only the master is left to close.
    ~PseudoTerminal() {
        if (slave_ >= 0) ::close(slave_);
        if (reader_.joinable()) reader_.join();
        ::close(master_);
    }
    const std::string& SlaveName() const { return slaveName_; }
    void Resize(unsigned short columns) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        Check(::ioctl(master_, TIOCSWINSZ, &size) == 0, "TIOCSWINSZ");
    }
    void StartReading() {
        reader_ = std::thread([this] {
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(master_, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0) text_.append(buffer, static_cast<std::size_t>(n));
        });
    }
    // Call once the program has exited: closing the last slave side ends the read (EIO).
    std::string Text() {
        ::close(slave_);
        slave_ = -1;
        reader_.join();
        return text_;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
    std::thread reader_;
    std::string text_;
};

// Waits until the reader of the pipe `fd` writes to has taken every byte in it, or a minute
// has passed on a loaded machine.
void WaitUntilDrained(int fd) {
    // FIONREAD gives the number of unread bytes; 0 or a failing ioctl ends the wait. Reaching the
    // deadline is not reported, so the caller goes on either way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int waiting = 0;
    while (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

bool TerminalsAvailable() { return true; }

std::string FullDevice() { return "/dev/full"; }

CliResult RunCli(const CliRun& run, const std::string& workDir) {
    ::signal(SIGPIPE, SIG_IGN);  // the program may exit before reading its input
    std::vector<std::string> args{TARVELIN_CLI_PATH};
    args.insert(args.end(), run.args.begin(), run.args.end());
    // argv points into the strings of args, which must stay unchanged until the exec.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::string outPath = run.stdoutPath.empty() ? CaptureFile() : run.stdoutPath;
    const std::string errPath = CaptureFile();
    std::optional<PseudoTerminal> terminal;
    if (run.stderrOnTerminal) terminal.emplace();
    if (terminal && run.columns != 0) terminal->Resize(run.columns);
    const std::string errTarget = terminal ? terminal->SlaveName() : errPath;

    int input[2];
    Check(::pipe(input) == 0, "pipe");
    int output[2] = {-1, -1};
    // Only the program's ends are non-blocking: the mode belongs to the open pipe end and follows
    // it through fork and dup2, while the parent's own ends still block.
    if (run.nonBlocking) {
        Check(::pipe(output) == 0, "pipe");
        Check(::fcntl(input[0], F_SETFL, O_NONBLOCK) == 0, "fcntl");
        Check(::fcntl(output[1], F_SETFL, O_NONBLOCK) == 0, "fcntl");
    }
    int gone[2] = {-1, -1};
    // SIGPIPE, ignored above, stays ignored across execv, so the program starts out with such a
    // write returning EPIPE instead of killing it.
    if (run.stdoutReaderGone) {
        Check(::pipe(gone) == 0, "pipe");
        ::close(gone[0]);  // before the start, so that the very first write finds it gone
    }
    const pid_t pid = ::fork();
    Check(pid >= 0, "fork");
    if (pid == 0) {
        // Opened before chdir, so relative paths count from the test's own folder, not from
        // workDir. A stdoutPath that does not exist yet makes the child exit with 127, as a failed
        // exec does.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_TRUNC);
        const int err = ::open(errTarget.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY);
        const int in = run.stdinPath.empty() ? input[0] : ::open(run.stdinPath.c_str(), O_RDONLY);
        if (in < 0 || out < 0 || err < 0 || ::chdir(workDir.c_str()) != 0) ::_exit(127);
        if (run.stderrOnTerminal && run.term.empty()) ::unsetenv("TERM");
        if (run.stderrOnTerminal && !run.term.empty()) ::setenv("TERM", run.term.c_str(), 1);
        ::dup2(in, STDIN_FILENO);
        ::dup2(gone[1] >= 0 ? gone[1] : output[1] >= 0 ? output[1] : out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::close(input[0]);
        ::close(input[1]);
        if (output[0] >= 0) ::close(output[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(input[0]);
    if (gone[1] >= 0) ::close(gone[1]);
    if (terminal) terminal->StartReading();
    std::string piped;
    std::thread drain;
    if (output[0] >= 0) {
        ::close(output[1]);
        drain = std::thread([&piped, fd = output[0], delay = run.inputDelay] {
            std::this_thread::sleep_for(delay);
            char buffer[65536];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0) piped.append(buffer, static_cast<std::size_t>(n));
            ::close(fd);
        });
    }
    // The resize splits the delay instead of adding to it: with 400 ms it comes after 200 and the
    // input after 400.
    if (terminal && run.resizeTo != 0) {
        std::this_thread::sleep_for(run.inputDelay / 2);
        terminal->Resize(run.resizeTo);
        ::kill(pid, SIGWINCH);
        std::this_thread::sleep_for(run.inputDelay / 2);
    } else {
        std::this_thread::sleep_for(run.inputDelay);
    }
    // One write may take only part of the bytes. It fails once nobody holds the reading end any
    // more, and the rest of the input is then dropped without an error.
    for (std::size_t done = 0; done < run.input.size();) {
        const ssize_t n = ::write(input[1], run.input.data() + done, run.input.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (run.onceInputRead) {
        WaitUntilDrained(input[1]);
        run.onceInputRead();
    }
    ::close(input[1]);

    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (drain.joinable()) drain.join();
    CliResult result;
    result.peakMemoryKiB = usage.ru_maxrss;
    // An end by signal is reported as shells do it: SIGKILL, number 9, gives 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // With nonBlocking the capture file stays empty and is read only to be removed; the bytes from
    // the pipe then replace it.
    if (run.stdoutPath.empty()) result.out = ReadAndRemove(outPath);
    if (output[0] >= 0) result.out = piped;
    result.err = ReadAndRemove(errPath);
    if (terminal) result.err = terminal->Text();
    return result;
}

}  // namespace tarvelin::test
