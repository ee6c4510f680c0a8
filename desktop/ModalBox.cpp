// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalBox.h"

#include "KeyRepeats.h"
#include "WaitingBox.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QSet>
#include <QWindow>

#include <optional>

namespace desktop {

namespace {

// Keeps from a box the input the user made before it was on screen: a key held through the move
// that ended the game, or presses made while the program was busy, would otherwise dismiss the
// box before anyone saw it. Until Open() every key and mouse button from the window system is
// dropped, as the box would keep them from its window; after it, a key held from before is
// dropped until it is pressed afresh.
class TFreshInputOnly : public QObject
{
public:
    TFreshInputOnly() { qApp->installEventFilter(this); }
    ~TFreshInputOnly() override { qApp->removeEventFilter(this); }

    void Open() { FOpen = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool IsStale(const QKeyEvent &key);
    bool RepeatsHeldKey(int key, bool repeat);

    bool FOpen = false;
    TKeyRepeats FRepeats;
    // Keys down before the box was on screen, each with whether it is down still, as far as the
    // window system has told.
    QHash<int, bool> FHeld;
    // Keys pressed afresh since.
    QSet<int> FDown;
};

// Only widgets are watched: the window that carries an event to a widget keeps its own account
// of the buttons and keys that are down.
bool TFreshInputOnly::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || !event->spontaneous()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return IsStale(*static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return !FOpen;
    default:
        return false;
    }
}

bool TFreshInputOnly::IsStale(const QKeyEvent &key)
{
    const bool repeat = FRepeats.IsRepeat(key);
    const int code = key.key();
    const bool press = key.type() == QEvent::KeyPress;
    if (!FOpen) {
        FHeld[code] = press;
        return true;
    }
    if (!press) {
        if (FDown.remove(code)) {
            return false;
        }
        FHeld[code] = false;
        return true;
    }
    if (key.isAutoRepeat() || RepeatsHeldKey(code, repeat)) {
        return true;
    }
    FHeld.remove(code);
    FDown.insert(code);
    return false;
}

// A key held from before repeats as presses alone while it is down, or as a release and a press
// at one moment, which Qt does not always mark as a repeat.
bool TFreshInputOnly::RepeatsHeldKey(int key, bool repeat)
{
    const auto held = FHeld.find(key);
    if (held == FHeld.end() || !(*held || repeat)) {
        return false;
    }
    *held = true;
    return true;
}

} // namespace

// Input that came while the program was busy, and the owner's latest place, are taken in before
// the box is placed over the owner. Until the box has the focus, the window system gives keys to
// the owner, which the open box keeps from them; input before the user came back from another
// program is dropped too.
void ExecModal(QDialog &box)
{
    TFreshInputOnly freshInputOnly;
    QGuiApplication::sync();
    if (WindowDestroyed()) {
        return;
    }
    std::optional<TWaitingBox> away;
    if (waiting::UserAway(KeyboardHolder())) {
        away.emplace(box);
    }
    freshInputOnly.Open();
    box.exec();
}

// Qt's box leaves its caption little room, and window managers cut it short for the icon and
// buttons of the title bar: room for the caption in bold, and on either side of it for three
// buttons each as wide as two lines of text, as title bars that centre their caption keep the
// room of their wider end on both sides.
void KeepRoomForTheCaption(QWidget &box)
{
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int needed = metrics.horizontalAdvance(box.windowTitle()) + 12 * metrics.lineSpacing();
    if (box.width() < needed) {
        box.setFixedWidth(needed);
    }
}

// Qt centres the first box of a run by the owner's frame alone, as the box's own is not known
// before it is shown: the owner's stands for it then.
void PlaceOverOwner(QWidget &box)
{
    const QWidget *owner = box.parentWidget();
    if (!owner) {
        return;
    }
    QMargins frame = box.windowHandle() ? box.windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && owner->windowHandle()) {
        frame = owner->windowHandle()->frameMargins();
    }
    QRect place(QPoint(), box.size().grownBy(frame));
    place.moveCenter(owner->frameGeometry().center());
    box.setGeometry(QRect(place.topLeft() + QPoint(frame.left(), frame.top()), box.size()));
}

} // namespace desktop
