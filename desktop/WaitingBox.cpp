// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaitingBox.h"

#include "WindowSystem.h"

#include <QApplication>
#include <QDialog>
#include <QInputEvent>
#include <QTimer>
#include <QWindow>

namespace desktop {

// The box is offered WM_TAKE_FOCUS only once it is mapped, as some window managers give every new
// window the keyboard. It is offered it before Qt takes in the map: Qt then asks the window manager
// to activate the box, as it does any modal window it shows, and a window manager that may neither
// give the box the keyboard nor ask it to take it gives its frame the keyboard instead (mutter).
// Some window managers answer Qt's request by asking the box to take the keyboard, though the user
// is still away. That answer comes before the one to a mark sent after the request through the
// window manager's own queue. Only a request to take the keyboard after the mark is back is the
// user's.
TWaitingBox::TWaitingBox(QDialog &box) : FBox(box), FMark(CreateMark())
{
    FBox.setAttribute(Qt::WA_ShowWithoutActivating);
    FBox.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // Made now, for the window manager and the watch to know it.
    OfferTakeFocus(FBox.winId(), false);
    connect(&FBox, &QObject::destroyed, this, [this] { FState = EState::Gone; });
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
    if (QWidget *owner = FBox.parentWidget()) {
        AskForAttention(*owner, true);
    }
}

// The owner may go while the box waits, and take the box with it.
TWaitingBox::~TWaitingBox()
{
    qApp->removeNativeEventFilter(this);
    qApp->removeEventFilter(this);
    DestroyMark(FMark);
    if (FState == EState::Gone) {
        return;
    }
    FBox.setAttribute(Qt::WA_ShowWithoutActivating, false);
    TakeKeyboard();
    if (QWidget *owner = FBox.parentWidget()) {
        AskForAttention(*owner, false);
    }
    OfferTakeFocus(FBox.internalWinId(), true);
}

// The X server tells of the user's return; it is acted on once Qt has taken in the event that
// told.
bool TWaitingBox::nativeEventFilter(const QByteArray &type, void *message, qintptr *)
{
    if (FState == EState::Back || FState == EState::Gone) {
        return false;
    }
    const TReturnSign sign = ReadReturnSign(type, message, FBox.internalWinId(), FMark);
    switch (sign.Kind) {
    case TReturnSign::BoxMapped:
        OfferTakeFocus(FBox.internalWinId(), true);
        // Qt asks for the activation as it takes in the same event.
        QTimer::singleShot(0, this, [this] { SendMark(FMark); });
        break;
    case TReturnSign::MarkBack:
        FState = EState::WaitingForTheUser;
        break;
    case TReturnSign::TakeFocusAsked:
        if (FState != EState::WaitingForTheUser) {
            break;
        }
        [[fallthrough]];
    case TReturnSign::KeyboardToProgram:
    case TReturnSign::ProgramActive:
        QTimer::singleShot(0, this, [this, time = sign.Time] { Back(time); });
        break;
    case TReturnSign::None:
        break;
    }
    return false;
}

// A click on the box brings the user back too.
bool TWaitingBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == &FBox) {
        Back(static_cast<QInputEvent *>(event)->timestamp());
    }
    return false;
}

void TWaitingBox::Back(quint32 time)
{
    if (FState == EState::Back || FState == EState::Gone || !FBox.isVisible()) {
        return;
    }
    FState = EState::Back;
    TakeKeyboard();
    GiveKeyboard(FBox, time);
}

// The flag is changed on the box's window alone: changing a widget's flags hides it.
void TWaitingBox::TakeKeyboard()
{
    FBox.overrideWindowFlags(FBox.windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
    if (QWindow *window = FBox.windowHandle()) {
        window->setFlags(FBox.windowFlags());
    }
}

} // namespace desktop
