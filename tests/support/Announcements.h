// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vcl/Grids.h"

#include <QObject>
#include <QStringList>

// What a grid tells assistive technology while this lives, each text in order.
class Announcements : public QObject
{
public:
    explicit Announcements(vcl::TStringGrid &grid);

    QStringList Texts;
};
