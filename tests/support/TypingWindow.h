// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QRasterWindow>
#include <QString>

// Another program's window beside the game, as a text editor is: it keeps the text typed into it,
// so that a test can tell where the user's keys went.
class TypingWindow : public QRasterWindow
{
public:
    explicit TypingWindow(const QString &caption);

    QString Typed() const { return FTyped; }

    // What the window shows: a plain page.
    static constexpr QRgb Page = 0xffffffff;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString FTyped;
};
