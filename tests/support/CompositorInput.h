// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QString>

#include <memory>

// Input given as a user gives it in a Wayland session: through the compositor, which moves the
// keyboard between windows as it sees the clicks, whatever toolkit or protocol each window
// speaks. Input sent into XWayland directly (XTEST) never passes through the compositor and moves
// nothing there. Points are in the compositor's global coordinates, which are XWayland's root
// window's. Keys are Linux evdev codes (KEY_A, KEY_ENTER from <linux/input-event-codes.h>).
// Each action returns why it failed, empty once the compositor has taken it.
class CompositorInput
{
public:
    virtual ~CompositorInput() = default;

    virtual QString MoveTo(QPoint at) = 0;
    // Presses and releases the left button where the pointer is.
    virtual QString Click() = 0;
    // Presses and releases a key.
    virtual QString Key(int evdevCode) = 0;

    QString ClickAt(QPoint at);
    // Types lower-case letters, digits, spaces and "\n" (Return).
    QString Type(const QString &text);
};

// The input of the session the test runs in, as OMSEL_COMPOSITOR names it ("mutter" or "kwin"),
// connected for as long as the object lives; null with the reason why in *whyNot.
std::unique_ptr<CompositorInput> ConnectCompositorInput(QString *whyNot);
