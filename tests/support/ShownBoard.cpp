// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShownBoard.h"

#include "ui/Disposition.h"

#include <QTest>

// Builds a board in a panel, gives it the game's layout and shows it, ending the test program if
// no window appears.
ShownBoard::ShownBoard() : Grille(new vcl::TStringGrid(&Panel)), Plateau(Panel, *Grille)
{
    Panel.resize(Disposition::PanelPlateau.size());
    Disposition::HabillerGrille(*Grille);
    Panel.show();
    if (!QTest::qWaitForWindowExposed(&Panel)) {
        qFatal("the board's window never showed");
    }
}
