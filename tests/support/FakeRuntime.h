// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vcl/SysUtils.h"

#include <deque>
#include <functional>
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
    int Reseeds = 0;

private:
    std::chrono::milliseconds FNow {1'000'000};
    vcl::TRuntimeOverride FOverride {*this};
};
