// SPDX-License-Identifier: GPL-3.0-or-later
#include "SysUtils.h"

#include <stdexcept>
#include <thread>

namespace vcl {

namespace {
// Keeps the one set of run-time services in use, system or substitute, and does the system's own
// work through the standard library. A null pointer here means the system's object; overrides save
// and swap the pointer without owning what it points to.
TRuntime *installed = nullptr;
}

TRuntime::TRuntime() = default;

void TRuntime::Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::chrono::milliseconds TRuntime::MonotonicNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
}

void TRuntime::Randomize()
{
    const auto counter = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    FGenerateur.seed(static_cast<std::mt19937::result_type>(counter));
}

int TRuntime::Random(int n)
{
    // The distribution requires its lower bound not to exceed its upper; Random(1) draws from
    // 0..0.
    if (n <= 0) {
        throw std::invalid_argument("Random needs a positive range");
    }
    return std::uniform_int_distribution<int>(0, n - 1)(FGenerateur);
}

TRuntime &Runtime()
{
    static TRuntime system;
    return installed ? *installed : system;
}

TRuntimeOverride::TRuntimeOverride(TRuntime &runtime) : FPrevious(installed)
{
    installed = &runtime;
}

TRuntimeOverride::~TRuntimeOverride()
{
    // Nested overrides must therefore end in reverse order of creation.
    installed = FPrevious;
}

} // namespace vcl
