// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

// Records the areas a widget paints, one region for each paint event, while it lives.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget &widget) { widget.installEventFilter(this); }

    // Everything painted since the recorder started or was last cleared.
    QRegion Painted() const
    {
        QRegion all;
        for (const QRegion &paint : Paints) {
            all += paint;
        }
        return all;
    }

    QList<QRegion> Paints;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            Paints.append(static_cast<QPaintEvent *>(event)->region());
        }
        return false;
    }
};
