// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <random>

namespace vcl {

// The run-time services the program relies on: pausing the thread, a monotonic clock and a
// pseudo-random draw. This base class provides the system's own; a test derives from it,
// overrides what it needs and installs its object with TRuntimeOverride.
class TRuntime
{
public:
    TRuntime();
    virtual ~TRuntime() = default;

    // Suspends the calling thread; no event is handled meanwhile.
    virtual void Sleep(int milliseconds);
    // Time since an arbitrary origin, never set back by a change of the wall clock.
    virtual std::chrono::milliseconds MonotonicNow();
    // Reseeds the pseudo-random generator from a system counter.
    virtual void Randomize();
    // An integer in 0..n-1.
    virtual int Random(int n);

private:
    std::mt19937 FGenerateur;
};

// The services in use.
TRuntime &Runtime();

// Puts other services in use for as long as it lives, then restores the previous ones.
class TRuntimeOverride
{
public:
    explicit TRuntimeOverride(TRuntime &runtime);
    ~TRuntimeOverride();
    TRuntimeOverride(const TRuntimeOverride &) = delete;
    TRuntimeOverride &operator=(const TRuntimeOverride &) = delete;

private:
    TRuntime *FPrevious;
};

inline void Sleep(int milliseconds)
{
    Runtime().Sleep(milliseconds);
}
inline std::chrono::milliseconds MonotonicNow()
{
    return Runtime().MonotonicNow();
}
inline void Randomize()
{
    Runtime().Randomize();
}
inline int Random(int n)
{
    return Runtime().Random(n);
}

} // namespace vcl
