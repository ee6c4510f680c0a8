// SPDX-License-Identifier: GPL-3.0-or-later
#include "TypingWindow.h"

#include <QKeyEvent>
#include <QPainter>

// A small plain window that gathers the text of its key presses in order, with the Return key kept
// as a newline.
TypingWindow::TypingWindow(const QString &caption)
{
    setTitle(caption);
    resize(300, 120);
}

void TypingWindow::keyPressEvent(QKeyEvent *event)
{
    FTyped += event->key() == Qt::Key_Return ? QStringLiteral("\n") : event->text();
}

void TypingWindow::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(QRect(QPoint(), size()), QColor(Page));
}
