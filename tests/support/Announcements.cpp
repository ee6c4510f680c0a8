// SPDX-License-Identifier: GPL-3.0-or-later
#include "Announcements.h"

// Records the grid's announcements; with this as context, destruction ends the connection.
Announcements::Announcements(vcl::TStringGrid &grid)
{
    connect(&grid, &vcl::TStringGrid::OnAnnounce, this,
            [this](const QString &text) { Texts.append(text); });
}
