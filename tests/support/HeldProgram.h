// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Another program held still (stopped by SIGSTOP) while the test sets up what it is to find once
// it goes on: input and the window manager's changes then reach the X server in the order the
// test gives them, before the program takes in any of them, however busy the machine is. The
// program goes on (SIGCONT) by Resume(), or at the latest as the object goes.
class HeldProgram
{
public:
    // Stops the process, and waits until each of its threads has stopped.
    explicit HeldProgram(qint64 pid);
    ~HeldProgram();
    HeldProgram(const HeldProgram &) = delete;
    HeldProgram &operator=(const HeldProgram &) = delete;

    // Why the program is not held; empty once it is.
    QString Held() const { return FWhyNot; }
    // Lets the program go on.
    QString Resume();

private:
    qint64 FPid;
    bool FStopped = false;
    QString FWhyNot;
};
