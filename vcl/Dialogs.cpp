// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include "Forms.h"

#include "desktop/ModalBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>

#include <algorithm>

namespace vcl {

namespace {

// The window a box belongs to: an open box, or the program's form, the active one first, also
// while the user works in another program.
QWidget *Owner()
{
    if (QWidget *box = QApplication::activeModalWidget()) {
        return box;
    }
    QWidget *active = QApplication::activeWindow();
    if (qobject_cast<TForm *>(active)) {
        return active;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto form = std::find_if(windows.begin(), windows.end(), [](QWidget *window) {
        return qobject_cast<TForm *>(window) && window->isVisible();
    });
    return form != windows.end() ? *form : active;
}

// A box opens centred over its owner, frame included, wide enough for its caption.
class TMessageBox : public QMessageBox
{
public:
    explicit TMessageBox(QWidget *owner)
        : QMessageBox(QMessageBox::NoIcon, TApplication::Title(), QString(), QMessageBox::Ok, owner)
    {
        setTextFormat(Qt::PlainText);
    }

protected:
    // Qt sizes the box as it is shown, before the window system sees it.
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        if (!event->spontaneous()) {
            desktop::KeepRoomForTheCaption(*this);
            desktop::PlaceOverOwner(*this);
        }
    }
};

// One box is made for its window and shown again at every call: each new box would have the
// style draw its pixmaps afresh into the pixmap cache, which grew game after game. A box asked
// for while that one is open, or with no window to belong to, is made for the call alone.
QMessageBox *KeptBox(QWidget *owner)
{
    static QPointer<QMessageBox> kept;
    if (!owner || (kept && kept->isVisible())) {
        return nullptr;
    }
    if (kept && kept->parentWidget() != owner) {
        delete kept;
    }
    if (!kept) {
        kept = new TMessageBox(owner);
    }
    return kept;
}

// The owner may go while the box is open and take the box with it.
void ShowBox(QMessageBox::Icon icon, const QString &text)
{
    QWidget *owner = Owner();
    QPointer<QMessageBox> box = KeptBox(owner);
    const bool once = !box;
    if (once) {
        box = new TMessageBox(owner);
    }
    box->setIcon(icon);
    box->setText(text);
    desktop::ExecModal(*box);
    if (once) {
        delete box;
    }
}

} // namespace

void ShowMessage(const QString &text)
{
    ShowBox(QMessageBox::NoIcon, text);
}

void ShowError(const QString &text)
{
    ShowBox(QMessageBox::Critical, text);
}

void ShowException(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception &error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
}

} // namespace vcl
