// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <QWidget>

namespace vcl {

enum class TBevelCut { bvNone, bvRaised };

// A plain panel in the button-face colour, with a one-pixel raised bevel unless told otherwise.
class TPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TPanel(QWidget *parent = nullptr);

    void SetBevelOuter(TBevelCut bevel);
    // Puts every pending change of the panel and its controls on screen before returning, for
    // code that keeps the thread busy afterwards. Only what changed is painted again.
    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TBevelCut FBevelOuter = TBevelCut::bvRaised;
};

// A timer with the platform's rule: setting Enabled or Interval to the value it already has
// changes nothing, and setting it to another value restarts the countdown from the interval.
// Tag is a general-purpose integer for the program's own use.
class TTimer : public QObject
{
    Q_OBJECT

public:
    explicit TTimer(QObject *parent = nullptr);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    int Interval() const { return FInterval; }
    void SetInterval(int milliseconds);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    // Milliseconds until the next tick, or -1 while disabled.
    int RemainingTime() const { return FTimer.remainingTime(); }

signals:
    void OnTimer(QObject *Sender);

private:
    QTimer FTimer;
    bool FEnabled = true;
    int FInterval = 1000;
    int FTag = 0;
};

} // namespace vcl
