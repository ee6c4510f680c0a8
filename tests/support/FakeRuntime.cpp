// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeRuntime.h"

#include <stdexcept>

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
