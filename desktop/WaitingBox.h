// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WaitingSteps.h"
#include "WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <optional>

class QDialog;

namespace desktop {

// A modal box opened while the user is in another program. It opens over its owner as the
// game's modal box but takes no keyboard, and the owner asks for attention. Once the user is
// back, by the game's window or by a click on the box, the box becomes the active window where
// it stands: it is shown once, so window managers keep it attached to its window throughout, and
// a click on its button acts at once. Lasts while the box is open.
//
// What the box does is decided by waiting::Step(); this object turns what the X server and Qt
// tell into its signs, and carries out its actions.
class TWaitingBox : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit TWaitingBox(QDialog &box);
    ~TWaitingBox() override;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The sign an X event gives, if any; asks the X server what the event alone does not tell.
    std::optional<waiting::ESign> SignOf(const TWindowEvent &event) const;
    void Take(waiting::ESign sign, quint32 time = 0);
    void AcceptKeyboard();

    QDialog &FBox;
    waiting::EState FState = waiting::EState::NotMapped;
    TWindowManagerMark FMark;
    // The X server's time of the sign that told the user's return.
    quint32 FReturnTime = 0;
};

} // namespace desktop
