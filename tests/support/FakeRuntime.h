// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vcl/SysUtils.h"

#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <vector>

// Run-time services for tests, in use for as long as the object lives: pauses are recorded and
// advance the clock instead of waiting, the clock moves only when told, and random draws come
// from a queue (0 once it is empty).
class FakeRuntime : public vcl::TRuntime
{
public:
    void Sleep(int milliseconds) override;
    std::chrono::milliseconds MonotonicNow() override { return FNow; }
    void Randomize() override { ++Reseeds; }
    int Random(int n) override;

    void Advance(std::chrono::milliseconds step) { FNow += step; }

    std::vector<int> Pauses;
    // Called at each pause, after it is recorded: what the program shows at that moment.
    std::function<void()> OnSleep;
    std::deque<int> Draws;
    // The range of each draw asked for.
    std::vector<int> DrawRanges;
    int Reseeds = 0;

private:
    std::chrono::milliseconds FNow {1'000'000};
    vcl::TRuntimeOverride FOverride {*this};
};

// Fake run-time services one of which fails on demand: once a number of its calls have gone
// through, the next one throws.
class FailingRuntime : public FakeRuntime
{
public:
    enum class Service { Pause, Clock, Reseed, Draw };

    void Fail(Service service, int callsLetThrough);

    void Sleep(int milliseconds) override;
    std::chrono::milliseconds MonotonicNow() override;
    void Randomize() override;
    int Random(int n) override;

private:
    void Check(Service service, const char *failure);

    std::optional<Service> FFailing;
    int FLetThrough = 0;
};

// Fake services whose clock also runs by itself, as a real one does between two readings: each
// reading finds it 0 to 20 ms further on. FakeRuntime::MonotonicNow reads it without moving it.
class RunningClockRuntime : public FakeRuntime
{
public:
    std::chrono::milliseconds MonotonicNow() override;

private:
    std::mt19937 FSteps {7};
};

// The system's own services, each pause told once it has passed.
class WatchedSystemRuntime : public vcl::TRuntime
{
public:
    void Sleep(int milliseconds) override;

    std::function<void(int)> OnSleep;

private:
    vcl::TRuntimeOverride FOverride {*this};
};
