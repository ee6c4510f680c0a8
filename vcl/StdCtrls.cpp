// SPDX-License-Identifier: GPL-3.0-or-later
#include "StdCtrls.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>

#include <algorithm>

namespace vcl {

namespace {

// Drops the half of a character that a cut at the length limit leaves behind, and any control
// character that came in another way than a paste (an input method, a program's own text).
class TWholeCharacters : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i) {
            const bool pairStart = input[i].isHighSurrogate() && i + 1 < input.size()
                    && input[i + 1].isLowSurrogate();
            if (pairStart) {
                ++i;
            } else if (input[i].isSurrogate() || input[i].category() == QChar::Other_Control) {
                input.remove(i, 1);
                pos -= pos > i ? 1 : 0;
                --i;
            }
        }
        return Acceptable;
    }
};

bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85)
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// What a single-line box takes of a pasted text: its first line, without control characters.
QString OneLine(const QString &text)
{
    QString line = text.first(std::find_if(text.begin(), text.end(), IsLineBreak) - text.begin());
    line.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return line;
}

} // namespace

void TButton::keyPressEvent(QKeyEvent *event)
{
    const bool repeated = FRepeats.IsRepeat(*event);
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPushButton::keyPressEvent(event);
        return;
    }
    if (!repeated) {
        click();
    }
    event->accept();
}

void TButton::keyReleaseEvent(QKeyEvent *event)
{
    FRepeats.IsRepeat(*event);
    QPushButton::keyReleaseEvent(event);
}

// As the platform's edit boxes, it takes no dropped text.
TEdit::TEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new TWholeCharacters(this));
    setAcceptDrops(false);
}

void TEdit::PasteFromClipboard()
{
    Paste(QClipboard::Clipboard);
}

// Cleaned before it is inserted, so that the length limit counts what the box keeps.
void TEdit::Paste(QClipboard::Mode mode)
{
    const QString text = OneLine(QGuiApplication::clipboard()->text(mode));
    if (!isReadOnly() && (!text.isEmpty() || hasSelectedText())) {
        insert(text);
    }
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The X11 selection's middle-button paste.
void TEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        Paste(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// The toolkit's own menu, whose Paste pastes as the keyboard does. Its entry is known by the
// slot it was wired to, as its text is translated: by the slot's name in Qt 6.4, by pointer in
// later versions.
void TEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction *action : menu->actions()) {
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste()))
            || disconnect(action, &QAction::triggered, this, &QLineEdit::paste)) {
            connect(action, &QAction::triggered, this, &TEdit::PasteFromClipboard);
        }
    }
    menu->popup(event->globalPos());
}

void TEdit::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    if (!event->isAutoRepeat()) {
        emit OnKeyUp(this);
    }
}

} // namespace vcl
