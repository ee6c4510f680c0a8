// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MoteurDravik.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"

#include <chrono>
#include <memory>
#include <optional>

// The game's one window: the board on the left, the new-game button, the players' names and
// the X/O legend on the right. Its handlers turn the users' actions into calls on the board.
class TFMain : public vcl::TForm
{
    Q_OBJECT

public:
    TFMain();
    ~TFMain() override;

    vcl::TPanel *PanelPlateau;
    vcl::TTimer *Timer;
    vcl::TPanel *PanelGeneral;
    vcl::TButton *ButtonNouvellePartie;
    vcl::TLabel *LabelJoueur1;
    vcl::TEdit *EditJoueur1;
    vcl::TEdit *EditJoueur2;
    vcl::TLabel *LabelJoueur2;
    vcl::TStringGrid *StringGrid;
    vcl::TLabel *Label1;
    vcl::TLabel *Label2;

    void FormShow();
    void ButtonNouvellePartieClick();
    void EditJoueur1KeyUp(QObject *Sender);
    void TimerTimer(QObject *Sender);
    void StringGridMouseMove(int X);
    void StringGridMouseDown();
    void StringGridKeyDown(int Key, Qt::KeyboardModifiers Shift, bool Repeated);

    // The board, once the window has been shown.
    const TPlateau *Plateau() const { return FPlateau.get(); }

private:
    void CreerControles();
    void NommerPourLAccessibilite();
    void Connecter();
    void ChoisirColonne(int Colonne);
    // Reads the board, a row, the turn or the column if the key asks for it.
    bool LireLePlateau(int Key, Qt::KeyboardModifiers Shift, bool Repeated);
    // The column a key selects, if it selects one.
    std::optional<int> ColonneDeLaTouche(int Key) const;

    std::unique_ptr<TPlateau> FPlateau;
    // When the last accepted click's move finished, on the monotonic clock; none before the
    // first, so that the first click is never too early.
    std::optional<std::chrono::milliseconds> FDernierClic;
};
