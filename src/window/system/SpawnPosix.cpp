/*
 * Starts other programs through posix_spawnp, either left to run on their own or run to the end
 * with their output collected. Both public functions describe the child's standard streams in a
 * FileActions, then hand it to Spawn, which builds the argument vector and reports failure as -1.
 * Each started child is also waited for, by a detached thread or by the caller itself, so none
 * stays behind as a zombie.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "Spawn.h"
#include "engine/io/Exceptions.h"

extern char** environ;

namespace tarvelin {

namespace {

// Owns a spawn's file actions so that every exit path releases them.
class FileActions {
  public:
    FileActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

// argv in the form posix_spawn takes; points into `arguments`, which must outlive it.
std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawn finds the end of the arguments by this null pointer: program "ls" with one
    // argument gives three entries.
    argv.push_back(nullptr);
    return argv;
}

pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            FileActions& actions) {
    std::vector<char*> argv = ArgumentVector(program, arguments);
    pid_t pid = -1;
    const int error =
        ::posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
    // posix_spawnp returns its error number instead of setting errno; both callers test for a
    // negative pid.
    if (error != 0) return -1;
    return pid;
}

}  // namespace

void SpawnDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder) {
    FileActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Applies to the child alone; an empty folder leaves it in this process's current one.
    if (!folder.empty()) ::posix_spawn_file_actions_addchdir_np(actions.get(), folder.c_str());
    const pid_t pid = Spawn(program, arguments, actions);
    if (pid < 0) throw Exception("Cannot start " + program);
    // The started program may run for hours; a thread of its own waits for it so that its exit
    // status is collected without touching anyone's SIGCHLD handling.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

std::optional<std::string> RunAndCapture(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         std::chrono::milliseconds timeout) {
    int pipeFds[2];
    // Both ends close when the child executes, but the copy dup2 makes as its standard output does
    // not carry the flag and stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    FileActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), pipeFds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The write end is closed here right after the spawn, because read reports end of file only
    // when no writer is left.
    const pid_t pid = Spawn(program, arguments, actions);
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }

    std::string output;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast cuts off fractions, so 0.6 ms left counts as 0 and ends the wait. A timeout of
        // zero gives up before the first read.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd readable{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        // Nothing to read or a signal: go round again, where the time left is worked out afresh.
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        if (ready < 0) break;
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    // Killed first, so that the blocking waitpid below need not wait for the program to end by
    // itself.
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Output counts only from a normal exit with code 0; with code 1 or death by a signal,
    // whatever was read is dropped.
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

}  // namespace tarvelin
