// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeRuntime.h"

#include <stdexcept>

// Replaces the run-time services so that tests control time, chance and failures. FakeRuntime
// moves its clock before calling OnSleep, so the callback already sees the time after the pause.
// FailingRuntime puts Check ahead of the FakeRuntime call, so a call that throws records nothing.
void FakeRuntime::Sleep(int milliseconds)
{
    Pauses.push_back(milliseconds);
    FNow += std::chrono::milliseconds(milliseconds);
    if (OnSleep) {
        OnSleep();
    }
}

int FakeRuntime::Random(int n)
{
    // The range is recorded even when the queue is empty or its value is rejected.
    DrawRanges.push_back(n);
    if (Draws.empty()) {
        return 0;
    }
    const int draw = Draws.front();
    Draws.pop_front();
    if (draw < 0 || draw >= n) {
        throw std::out_of_range("queued draw outside the range asked for");
    }
    return draw;
}

void FailingRuntime::Fail(Service service, int callsLetThrough)
{
    FFailing = service;
    FLetThrough = callsLetThrough;
}

void FailingRuntime::Sleep(int milliseconds)
{
    Check(Service::Pause, "Pause interrupted");
    FakeRuntime::Sleep(milliseconds);
}

std::chrono::milliseconds FailingRuntime::MonotonicNow()
{
    Check(Service::Clock, "Clock unavailable");
    return FakeRuntime::MonotonicNow();
}

void FailingRuntime::Randomize()
{
    Check(Service::Reseed, "No seed to be had");
    FakeRuntime::Randomize();
}

int FailingRuntime::Random(int n)
{
    Check(Service::Draw, "Random generator unavailable");
    return FakeRuntime::Random(n);
}

void FailingRuntime::Check(Service service, const char *failure)
{
    // Calls to other services leave the count alone. After Fail(Service::Clock, 2), two clock
    // readings pass and the third throws.
    if (FFailing != service || FLetThrough-- > 0) {
        return;
    }
    // Disarmed before throwing, so one Fail gives one failure.
    FFailing.reset();
    throw std::runtime_error(failure);
}

std::chrono::milliseconds RunningClockRuntime::MonotonicNow()
{
    Advance(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 20)(FSteps)));
    return FakeRuntime::MonotonicNow();
}

void WatchedSystemRuntime::Sleep(int milliseconds)
{
    vcl::TRuntime::Sleep(milliseconds);
    if (OnSleep) {
        OnSleep(milliseconds);
    }
}
