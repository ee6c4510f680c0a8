// SPDX-License-Identifier: GPL-3.0-or-later
#include "Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// Runs in the forked child and replaces it with the command. Standard error is silenced even when
// the output is kept.
[[noreturn]] void ExecSilenced(const std::vector<std::string> &command, bool keepOutput)
{
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    if (!keepOutput) {
        dup2(null, STDOUT_FILENO);
    }
    dup2(null, STDERR_FILENO);
    std::vector<char *> arguments;
    for (const auto &argument : command) {
        // execvp takes pointers to non-const characters but does not change them. They point into
        // the command's strings, which must stay alive until the call.
        arguments.push_back(const_cast<char *>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, which would otherwise run or be written twice; 127 is the shell's status for a
    // command not found.
    _exit(127);
}

long Field(const std::string &text, const std::string &name)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The colon keeps a longer name from matching: "Pss:" does not match "Pss_Anon:". stol
        // then skips the padding and stops at the unit, so "Rss:   5120 kB" gives 5120.
        if (line.starts_with(name + ":")) {
            return std::stol(line.substr(name.size() + 1));
        }
    }
    throw std::runtime_error("no " + name + " in smaps_rollup");
}

std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(file), {}};
}

} // namespace

double MillisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void Pause(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

// The child process also continues from here, with FPid at 0, and never leaves the constructor. A
// program that cannot be executed raises no error here: its process exits with 127 and Running()
// turns false.
Child::Child(const std::string &program) : FStarted(Clock::now()), FPid(fork())
{
    if (FPid == 0) {
        ExecSilenced({program}, false);
    }
    if (FPid < 0) {
        throw std::runtime_error("cannot start " + program);
    }
}

Child::~Child()
{
    if (!Running()) {
        return;
    }
    kill(FPid, SIGTERM);
    // Allows about two seconds, 100 waits of 20 ms, for an orderly end before the kill. The
    // blocking wait after SIGKILL leaves no zombie behind.
    for (int tries = 0; tries < 100 && Running(); ++tries) {
        Pause(std::chrono::milliseconds(20));
    }
    if (Running()) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
}

// waitpid gives 0 while the process lives. The first call after its end reaps it and returns its
// id, and later ones return -1, so the answer stays false and the destructor sends no signal to an
// id that may have been reused.
bool Child::Running()
{
    return waitpid(FPid, nullptr, WNOHANG) == 0;
}

Memory ReadMemory(pid_t pid)
{
    const std::string rollup
            = ReadFile(std::filesystem::path("/proc") / std::to_string(pid) / "smaps_rollup");
    return {Field(rollup, "Rss"), Field(rollup, "Pss"),
            Field(rollup, "Private_Clean") + Field(rollup, "Private_Dirty")};
}

std::chrono::nanoseconds ScheduledTime(pid_t pid)
{
    long long total = 0;
    const auto tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
    for (const auto &task : std::filesystem::directory_iterator(tasks)) {
        std::istringstream schedstat(ReadFile(task.path() / "schedstat"));
        long long onCpu = 0;
        // The first number in schedstat is the time spent on the CPU, in nanoseconds.
        schedstat >> onCpu;
        total += onCpu;
    }
    return std::chrono::nanoseconds(total);
}

// The command name, in parentheses, may hold spaces: the fields are counted after it.
std::chrono::nanoseconds TickTime(pid_t pid)
{
    const std::string stat
            = ReadFile(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
    // Skips the parenthesis and the space after it, so the first field read is number 3, the
    // state. Fields 14 and 15 are user and system time.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14 || index == 15) {
            ticks += std::stoll(field);
        }
    }
    const long long perSecond = sysconf(_SC_CLK_TCK);
    // Multiplying first keeps the fraction of a second: 250 ticks at 100 per second give
    // 2,500,000,000 ns.
    return std::chrono::nanoseconds(ticks * 1'000'000'000LL / perSecond);
}

// The command needs at least two entries, since the failure message names the second.
std::string Run(const std::vector<std::string> &command)
{
    int output[2];
    if (pipe(output) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        ExecSilenced(command, true);
    }
    // The parent must give up its copy of the write end, or read would never report the end of the
    // output.
    close(output[1]);
    std::string text;
    char buffer[256];
    // The pipe is emptied before the wait: a child that fills it would block and never exit.
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(command.front() + " " + command.at(1) + " failed");
    }
    return text;
}
