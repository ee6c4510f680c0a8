// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaitingBox.h"

#include <QApplication>
#include <QDialog>
#include <QInputEvent>
#include <QTimer>
#include <QWindow>

namespace desktop {

using waiting::EAction;
using waiting::ESign;

// The box is offered WM_TAKE_FOCUS only once it is mapped, as some window managers give every new
// window the keyboard. It is offered it before Qt takes in the map: Qt then asks the window manager
// to activate the box, as it does any modal window it shows, and a window manager that may neither
// give the box the keyboard nor ask it to take it gives its frame the keyboard instead (mutter).
// Some window managers answer Qt's request by asking the box to take the keyboard, though the user
// is still away. That answer comes before the one to a mark sent after the request through the
// window manager's own queue. Only a request to take the keyboard after the mark is back is the
// user's.
TWaitingBox::TWaitingBox(QDialog &box) : FBox(box)
{
    FBox.setAttribute(Qt::WA_ShowWithoutActivating);
    FBox.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // Made now, for the window manager and the watch to know it.
    OfferTakeFocus(FBox.winId(), false);
    connect(&FBox, &QObject::destroyed, this, [this] { Take(ESign::BoxGone); });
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
    Take(ESign::WaitOver);
}

bool TWaitingBox::nativeEventFilter(const QByteArray &type, void *message, qintptr *)
{
    const TWindowEvent event = ReadWindowEvent(type, message);
    if (const std::optional<ESign> sign = SignOf(event)) {
        Take(*sign, event.Time);
    }
    return false;
}

std::optional<ESign> TWaitingBox::SignOf(const TWindowEvent &event) const
{
    switch (event.Kind) {
    case TWindowEvent::Mapped:
        return event.Window == FBox.internalWinId() ? std::optional(ESign::BoxMapped)
                                                    : std::nullopt;
    case TWindowEvent::Resized:
        return event.Window == FMark.Id() ? std::optional(ESign::MarkBack) : std::nullopt;
    case TWindowEvent::TakeFocusAsked:
        return event.Window == FBox.internalWinId() ? std::optional(ESign::TakeFocusAsked)
                                                    : std::nullopt;
    case TWindowEvent::KeyboardIn:
        return waiting::UserAway(KeyboardHolder()) ? std::nullopt
                                                   : std::optional(ESign::KeyboardToProgram);
    case TWindowEvent::ActiveWindowChanged:
        return ProgramWindowActive() ? std::optional(ESign::ProgramActive) : std::nullopt;
    case TWindowEvent::Other:
        return std::nullopt;
    }
    return std::nullopt;
}

// A click on the box brings the user back too; a box the program hides was closed (a minimised
// one is hidden by the window system).
bool TWaitingBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &FBox && event->type() == QEvent::Hide && !event->spontaneous()) {
        Take(ESign::BoxClosed);
    } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
               && static_cast<QWidget *>(watched)->window() == &FBox) {
        Take(ESign::ClickOnBox, static_cast<QInputEvent *>(event)->timestamp());
    }
    return false;
}

void TWaitingBox::Take(ESign sign, quint32 time)
{
    const waiting::TStep step = waiting::Step(FState, sign);
    FState = step.Next;
    switch (step.Action) {
    case EAction::OfferTakeFocusThenMark:
        OfferTakeFocus(FBox.internalWinId(), true);
        // Qt asks for the activation as it takes in the same event.
        QTimer::singleShot(0, this, [this] { FMark.Send(); });
        break;
    case EAction::AwaitEventTakenIn:
        FReturnTime = time;
        QTimer::singleShot(0, this, [this] { Take(ESign::EventTakenIn); });
        break;
    case EAction::TakeKeyboard:
        AcceptKeyboard();
        GiveKeyboard(FBox, sign == ESign::ClickOnBox ? time : FReturnTime);
        break;
    case EAction::StopWaiting:
        FBox.setAttribute(Qt::WA_ShowWithoutActivating, false);
        AcceptKeyboard();
        if (QWidget *owner = FBox.parentWidget()) {
            AskForAttention(*owner, false);
        }
        OfferTakeFocus(FBox.internalWinId(), true);
        break;
    case EAction::None:
        break;
    }
}

// The flag is changed on the box's window alone: changing a widget's flags hides it.
void TWaitingBox::AcceptKeyboard()
{
    FBox.overrideWindowFlags(FBox.windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
    if (QWindow *window = FBox.windowHandle()) {
        window->setFlags(FBox.windowFlags());
    }
}

} // namespace desktop
