#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace tarvelin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;

// tarvelin-cli ended from outside, or stopped by a limit, in the middle of a conversion.

struct Started {
    pid_t pid = -1;
    int err = -1;  // read end of its standard error
};

struct Launch {
    std::vector<std::string> args;
    std::vector<std::string> environment;  // NAME=VALUE settings added to the test's own
    rlim_t fileSizeLimit = 0;              // bytes, for the files it writes; 0 for none
    bool hangUpIgnored = false;            // started as nohup starts a program
};

// Starts the paused copy of tarvelin-cli in `folder`.
Started Start(const Launch& launch, const std::string& folder) {
    const auto& [args, environment, fileSizeLimit, hangUpIgnored] = launch;
    std::vector<std::string> argv{TARVELIN_CLI_PAUSED_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
        if (fileSizeLimit != 0) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // SIGQUIT and SIGXCPU would leave a core file in the folder that is checked.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The test's own disposition of these must not leak into the program.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2,
                                 SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ})
            ::signal(signal, SIG_DFL);
        if (hangUpIgnored) ::signal(SIGHUP, SIG_IGN);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(pipe[1], STDERR_FILENO);
        std::vector<char*> pointers;
        pointers.reserve(argv.size() + 1);
        for (std::string& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        if (::chdir(folder.c_str()) == 0) ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    return {pid, pipe[0]};
}

// Reads standard error until `marker` has come (true) or it ends (false).
bool ReadUntil(int fd, const std::string& marker, std::string& text) {
    char buffer[256];
    while (text.find(marker) == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Waits for the end; the status as a shell reports it (128 + signal for a signal).
int Wait(const Started& started, std::string& text) {
    ReadUntil(started.err, "\x01never", text);
    ::close(started.err);
    int status = 0;
    while (::waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct SignalCase {
    const char* name;
    int signal;
    bool named;  // a temporary file with a name, which the signal must remove
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class CliSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CliSignalTest, EndsWithTheSignalsStatusAndLeavesNoTemporaryFile) {
    const SignalCase& c = GetParam();
    TempFolder dir;
    WriteBytes(dir / "a.txt", "one\ntwo\n");
    const Started cli =
        Start({{"--in-place", "--to=dos", "a.txt"},
               {"TARVELIN_PAUSE_AT=OutputComplete",
                c.named ? "TARVELIN_NAMED_TEMPORARY=1" : "TARVELIN_NAMED_TEMPORARY=0"}},
              dir.Path());
    ASSERT_GT(cli.pid, 0);
    std::string err;
    ASSERT_TRUE(ReadUntil(cli.err, "paused\n", err)) << err;
    // The output is complete and waiting for its name: with a name of its own, it is there now.
    EXPECT_EQ(dir.Names().size(), c.named ? 2u : 1u);

    ::kill(cli.pid, c.signal);
    EXPECT_EQ(Wait(cli, err), 128 + c.signal) << err;
    EXPECT_EQ(dir.Names(), Names{"a.txt"});
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "one\ntwo\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest,
                         ::testing::Values(SignalCase{"InterruptNamed", SIGINT, true},
                                           SignalCase{"TerminateNamed", SIGTERM, true},
                                           SignalCase{"HangUpNamed", SIGHUP, true},
                                           SignalCase{"QuitNamed", SIGQUIT, true},
                                           SignalCase{"AlarmNamed", SIGALRM, true},
                                           SignalCase{"User1Named", SIGUSR1, true},
                                           SignalCase{"User2Named", SIGUSR2, true},
                                           SignalCase{"VirtualAlarmNamed", SIGVTALRM, true},
                                           SignalCase{"ProfilerNamed", SIGPROF, true},
                                           SignalCase{"CpuLimitNamed", SIGXCPU, true},
                                           SignalCase{"TerminateUnnamed", SIGTERM, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the middle of a run of many files, a batch's outputs wait with names of their own for the
// flush: the signal removes every one of them, and each file holds its old text or its new.
TEST(CliSignal, ASignalInTheMiddleOfABatchLeavesNoTemporaryFile) {
    TempFolder dir;
    std::vector<std::string> args{"--in-place", "--to=dos"};
    for (int i = 0; i < 300; ++i) {
        const std::string name = "f" + std::to_string(1000 + i) + ".txt";
        WriteBytes(dir / name, "one\ntwo\n");
        args.push_back(name);
    }
    const Started cli = Start(
        {args, {"TARVELIN_PAUSE_AT=OutputComplete:150", "TARVELIN_NAMED_TEMPORARY=1"}}, dir.Path());
    ASSERT_GT(cli.pid, 0);
    std::string err;
    ASSERT_TRUE(ReadUntil(cli.err, "paused\n", err)) << err;
    ::kill(cli.pid, SIGTERM);
    EXPECT_EQ(Wait(cli, err), 128 + SIGTERM) << err;
    const Names names = dir.Names();
    EXPECT_EQ(names.size(), 300u);
    for (const std::string& name : names) {
        const std::string text = ReadBytes(dir / name);
        EXPECT_TRUE(text == "one\ntwo\n" || text == "one\r\ntwo\r\n") << name;
    }
}

// nohup starts a program with SIGHUP ignored; it must stay so.
TEST(CliSignal, HangUpIgnoredAtTheStartStaysIgnored) {
    TempFolder dir;
    WriteBytes(dir / "a.txt", "one\n");
    Launch launch{{"--in-place", "a.txt"}, {"TARVELIN_PAUSE_AT=OutputComplete"}};
    launch.hangUpIgnored = true;
    const Started cli = Start(launch, dir.Path());
    ASSERT_GT(cli.pid, 0);
    std::string err;
    ASSERT_TRUE(ReadUntil(cli.err, "paused\n", err));
    ::kill(cli.pid, SIGHUP);
    ::kill(cli.pid, SIGTERM);
    EXPECT_EQ(Wait(cli, err), 128 + SIGTERM) << "the hang-up ended it";
}

// Too large for the process's file-size limit: reported with the file and the reason, and the
// next file is still converted.
TEST(CliSignal, FileSizeLimitIsAWriteErrorOfThatFileNotTheEndOfTheRun) {
    TempFolder dir;
    WriteBytes(dir / "big.txt", std::string(64 * 1024, '\n'));
    WriteBytes(dir / "small.txt", "one\n");
    const Started cli = Start({{"--to=dos", "big.txt", "small.txt"}, {}, 96 * 1024}, dir.Path());
    ASSERT_GT(cli.pid, 0);
    std::string err;
    EXPECT_EQ(Wait(cli, err), 1);
    EXPECT_EQ(err, "tarvelin-cli: big.txt: Stream write error (File too large)\n");
    EXPECT_EQ(ReadBytes(dir / "small.txt.tLv"), "one\r\n");
    EXPECT_EQ(dir.Names(), (Names{"big.txt", "small.txt", "small.txt.tLv"}));
}

}  // namespace
}  // namespace tarvelin
