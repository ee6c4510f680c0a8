// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

class QWidget;

namespace desktop {

// Tells assistive technology, in words, what just happened on a control. Each text is a
// notification of its own that comes into view once in the control's status line: a screen
// reader speaks it and shows it in braille wherever the focus is, and reads it from the
// notification when it gets to it, so texts told in quick succession are neither lost nor read
// twice. The last few are kept for readers that lag.
class TAnnouncer
{
public:
    explicit TAnnouncer(QWidget &source);
    ~TAnnouncer();
    TAnnouncer(const TAnnouncer &) = delete;
    TAnnouncer &operator=(const TAnnouncer &) = delete;

    void Announce(const QString &text);

private:
    QAccessible::Id FStatusLine;
    QList<QAccessible::Id> FNotices;
};

} // namespace desktop
