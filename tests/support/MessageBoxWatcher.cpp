// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

// Polls the top-level widgets every 5 ms from a timer, which also fires inside a modal box's own
// event loop, while the code that opened it waits.
MessageBoxWatcher::MessageBoxWatcher()
{
    connect(&FPoll, &QTimer::timeout, this, &MessageBoxWatcher::Poll);
    FPoll.start(5);
}

void MessageBoxWatcher::Poll()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible()) {
            continue;
        }
        Messages.append({box->windowTitle(), box->text(), box->icon(), box->textFormat()});
        if (WhileOpen) {
            WhileOpen(*box);
        }
        // WhileOpen may have closed the box, which then needs no click.
        if (box->isVisible()) {
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        }
    }
}
