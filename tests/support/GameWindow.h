// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeRuntime.h"

#include "ui/Main.h"

// The game's window on screen, with the gestures a player makes. Time and the first-player
// draw come from the test's run-time services.
class GameWindow
{
public:
    explicit GameWindow(FakeRuntime &runtime);

    void NewGame(int firstPlayer);
    void PointAt(int column);
    // X in the grid's client area.
    void PointAtX(int x);
    void Press(Qt::MouseButton button = Qt::LeftButton);
    // A move in a column, a good while after the previous one.
    void PlayIn(int column);
    void Tick() { form.TimerTimer(form.Timer); }

    QString DropRow(int column) const { return form.StringGrid->Cells(column, 0); }
    int Tokens() const;
    const TPlateau &Plateau() const { return *form.Plateau(); }

    FakeRuntime &runtime;
    TFMain form;
};

// The text a player's token shows as.
QString TokenOf(int player);

// Test data rows: each control of the window that shows a text, by name ("control"), with the
// width of its frame, which holds no text ("frame").
void AddTextControlRows();
