// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameWindow.h"

#include <QTest>

// Drives the game's form with simulated mouse events, while a FakeRuntime supplies the clock and
// the first-player draw. Both constructors end in Show(), so the form is exposed before the first
// gesture. PlayIn() advances the clock, moves the pointer, then clicks; Press() hits one fixed
// point whatever the column, so the pointer move before it is what picks the column.
GameWindow::GameWindow() : FOwnRuntime(std::make_unique<FakeRuntime>()), FRuntime(*FOwnRuntime)
{
    Show();
}

GameWindow::GameWindow(FakeRuntime &runtime) : FRuntime(runtime)
{
    Show();
}

void GameWindow::Show()
{
    FForm.show();
    if (!QTest::qWaitForWindowExposed(&FForm)) {
        qFatal("the window never showed");
    }
    // Qt drops a move to where the pointer already is: start each window away from the grid.
    QTest::mouseMove(FForm.ButtonNouvellePartie);
}

void GameWindow::NewGame(int firstPlayer)
{
    // Players count from 1 and draws from 0: player 2 becomes a draw of 1. It must be in place
    // before the click that asks for a new game.
    FRuntime.Draws = {firstPlayer - 1};
    QTest::mouseClick(FForm.ButtonNouvellePartie, Qt::LeftButton);
}

void GameWindow::PointAt(int column)
{
    PointAtX(column * vcl::TStringGrid::ColPitch + 20);
}

void GameWindow::PointAtX(int x)
{
    // Mouse events take widget coordinates, which start outside the border, so client x 0 is sent
    // as BorderWidth.
    QTest::mouseMove(FForm.StringGrid, QPoint(x + vcl::TStringGrid::BorderWidth, 150));
}

void GameWindow::Press(Qt::MouseButton button)
{
    QTest::mousePress(FForm.StringGrid, button, {}, QPoint(100, 150));
    QTest::mouseRelease(FForm.StringGrid, button, {}, QPoint(100, 150));
}

void GameWindow::PlayIn(int column)
{
    FRuntime.Advance(std::chrono::milliseconds(500));
    PointAt(column);
    Press();
}

void GameWindow::PlayIn(std::span<const int> columns)
{
    for (const int column : columns) {
        PlayIn(column);
    }
}

QRect GameWindow::CellInWindow(int col, int row) const
{
    return FForm.StringGrid->CellRect(col, row).translated(
            FForm.StringGrid->mapTo(&FForm, QPoint()));
}

QPoint GameWindow::InWindow(QPoint inGrid) const
{
    const int edge = vcl::TStringGrid::BorderWidth;
    // The border is added before mapping, as in PointAtX(); CellInWindow() maps CellRect() without
    // it.
    return FForm.StringGrid->mapTo(&FForm, inGrid + QPoint(edge, edge));
}

int GameWindow::Tokens() const
{
    int count = 0;
    for (int col = 0; col < TPlateau::Colonnes; ++col) {
        for (int row = 0; row < TPlateau::Lignes; ++row) {
            // The comparison adds 1 for a non-zero cell, whichever value it holds.
            count += Plateau().Case(col, row) != 0;
        }
    }
    return count;
}

void AddTextControlRows()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("frame");
    QTest::newRow("new game button") << "ButtonNouvellePartie" << 3;
    QTest::newRow("X legend") << "Label1" << 0;
    QTest::newRow("O legend") << "Label2" << 0;
    QTest::newRow("player 1 label") << "LabelJoueur1" << 0;
    QTest::newRow("player 2 label") << "LabelJoueur2" << 0;
    QTest::newRow("player 1 name box") << "EditJoueur1" << 3;
    QTest::newRow("player 2 name box") << "EditJoueur2" << 3;
}
