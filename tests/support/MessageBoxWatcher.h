// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>

struct ShownMessage
{
    QString Title;
    QString Text;
    QMessageBox::Icon Icon;
    Qt::TextFormat Format;
};

// Watches for message boxes while it lives, reads each one back and dismisses it with a click
// on its OK button, as a user would.
class MessageBoxWatcher : public QObject
{
public:
    MessageBoxWatcher();

    QList<ShownMessage> Messages;
    // Runs while each box is open, before it is dismissed; it may dismiss the box itself.
    std::function<void(QMessageBox &)> WhileOpen;

private:
    void Poll();

    QTimer FPoll;
};
