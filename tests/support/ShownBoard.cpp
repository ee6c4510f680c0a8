// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShownBoard.h"

#include "vcl/Graphics.h"

#include <QTest>

ShownBoard::ShownBoard() : Grille(new vcl::TStringGrid(&Panel)), Plateau(Panel, *Grille)
{
    Panel.resize(341, 292);
    Grille->setGeometry(1, 1, 339, 290);
    Grille->SetColor(vcl::clWhite);
    Grille->SetFixedColor(vcl::clInfoBk);
    Grille->setFont(vcl::SansSerif(32, true));
    Panel.show();
    if (!QTest::qWaitForWindowExposed(&Panel)) {
        qFatal("the board's window never showed");
    }
}
