// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

// What became of the clicks XWayland takes in from the compositor: each reached one of its
// windows, or the root window alone. The compositor gives XWayland a click it meant for one of
// XWayland's windows even while XWayland has the pointer away from them all, as it has now and
// then under mutter just after a window has come under the pointer: the click then goes to the
// root window, and no program sees it.
class RootClicks
{
public:
    RootClicks();
    ~RootClicks();
    RootClicks(const RootClicks &) = delete;
    RootClicks &operator=(const RootClicks &) = delete;

    // Starts listening on the X server in DISPLAY, unless it listens already: why it cannot,
    // empty once it does.
    QString Listen();
    // Forgets the clicks taken in so far.
    void Forget();
    // What became of the next click: whether XWayland took it in within the timeout, and
    // whether its press then reached one of its windows.
    enum class Fate { ReachedAWindow, ReachedTheRoot, NotTakenIn };
    Fate Await(int timeout);

private:
    struct Connection;
    std::unique_ptr<Connection> FConnection;
};
