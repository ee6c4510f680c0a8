// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QWidget>

class QDialog;

namespace desktop {

// A modal box opened while the user is in another program. It opens over its owner as the
// game's modal box but takes no keyboard, and the owner asks for attention. Once the user is
// back, by the game's window or by a click on the box, the box becomes the active window where
// it stands: it is shown once, so window managers keep it attached to its window throughout, and
// a click on its button acts at once. Lasts while the box is open.
class TWaitingBox : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit TWaitingBox(QDialog &box);
    ~TWaitingBox() override;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class EState {
        // Not yet on screen, or the window manager has not yet answered the activation Qt asks
        // for as it shows a modal box: a request to take the keyboard is that answer.
        NotYetOnScreen,
        // On screen, without the keyboard, until the user comes back.
        WaitingForTheUser,
        // The user came back: the box takes the keyboard as any box does.
        Back,
        // The box went with its owner's window.
        Gone,
    };

    void Back(quint32 time);
    void TakeKeyboard();

    QDialog &FBox;
    EState FState = EState::NotYetOnScreen;
    WId FMark;
};

} // namespace desktop
