// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeRuntime.h"

#include "ui/Main.h"

#include <QPoint>
#include <QRect>

#include <initializer_list>
#include <memory>
#include <span>

// The game's window on screen, with the gestures a player makes. Time and the first-player
// draw come from fake run-time services: the window's own, or a test's special ones.
class GameWindow
{
public:
    GameWindow();
    explicit GameWindow(FakeRuntime &runtime);

    void NewGame(int firstPlayer);
    void PointAt(int column);
    // X in the grid's client area.
    void PointAtX(int x);
    void Press(Qt::MouseButton button = Qt::LeftButton);
    // A move in a column, a good while after the previous one.
    void PlayIn(int column);
    // Moves in these columns in turn, each a good while after the previous one.
    void PlayIn(std::span<const int> columns);
    void PlayIn(std::initializer_list<int> columns) { PlayIn({columns.begin(), columns.size()}); }
    void Tick() { FForm.TimerTimer(FForm.Timer); }

    QString DropRow(int column) const { return FForm.StringGrid->Cells(column, 0); }
    int Tokens() const;
    const TPlateau &Plateau() const { return *FForm.Plateau(); }

    // A cell of the grid, and a point of its client area, in the window's own coordinates.
    QRect CellInWindow(int col, int row) const;
    QPoint InWindow(QPoint inGrid) const;

    TFMain &Form() { return FForm; }
    const TFMain &Form() const { return FForm; }
    FakeRuntime &Runtime() { return FRuntime; }

private:
    void Show();

    std::unique_ptr<FakeRuntime> FOwnRuntime;
    FakeRuntime &FRuntime;
    TFMain FForm;
};

// Test data rows: each control of the window that shows a text, by name ("control"), with the
// width of its frame, which holds no text ("frame").
void AddTextControlRows();
