// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExtCtrls.h"

#include "Graphics.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

namespace vcl {

TPanel::TPanel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::SetBevelOuter(TBevelCut bevel)
{
    FBevelOuter = bevel;
    update();
}

// Qt paints a window in one pass over everything marked dirty; asking for that pass now, rather
// than repainting the panel whole, puts the pending changes on screen and nothing else.
void TPanel::Refresh()
{
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window(), &request);
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), clBtnFace);
    if (FBevelOuter == TBevelCut::bvRaised) {
        DrawBevel(painter, rect(), clBtnHighlight, clBtnShadow);
    }
}

TTimer::TTimer(QObject *parent) : QObject(parent)
{
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, [this] { emit OnTimer(this); });
    FTimer.start(FInterval);
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == FEnabled) {
        return;
    }
    FEnabled = enabled;
    if (FEnabled) {
        FTimer.start(FInterval);
    } else {
        FTimer.stop();
    }
}

void TTimer::SetInterval(int milliseconds)
{
    if (milliseconds == FInterval) {
        return;
    }
    FInterval = milliseconds;
    if (FEnabled) {
        FTimer.start(FInterval);
    }
}

} // namespace vcl
