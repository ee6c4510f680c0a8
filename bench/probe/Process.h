// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to);
void Pause(std::chrono::milliseconds duration);

// A program started by the probe, ended when the object goes.
class Child
{
public:
    // Starts the program with its output silenced; Started() is taken just before the fork.
    explicit Child(const std::string &program);
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    pid_t Pid() const { return FPid; }
    Clock::time_point Started() const { return FStarted; }
    bool Running();

private:
    Clock::time_point FStarted;
    pid_t FPid;
};

// Resident, proportional (shared pages divided among the processes mapping them) and private
// (mapped by this process alone) set sizes.
struct Memory
{
    long rssKib = 0;
    long pssKib = 0;
    long ussKib = 0;
};

Memory ReadMemory(pid_t pid);
// CPU time of all the process's threads: from the scheduler's nanosecond counts, and from the
// user and system clock ticks of /proc/PID/stat.
std::chrono::nanoseconds ScheduledTime(pid_t pid);
std::chrono::nanoseconds TickTime(pid_t pid);

// Runs a command to its end; returns what it wrote to standard output, throws when it fails.
std::string Run(const std::vector<std::string> &command);
