// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rules/Regles.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Grids.h"

#include <QPoint>
#include <QString>

#include <array>
#include <vector>

class TPlateau;

// How a cell of the grid shows a player's token (1 or 2); empty for any other number.
QString TexteDuPion(int Numero);

// A player: a name, a token number (1 or 2) and the tokens left to play in the current game.
class TJoueur
{
public:
    explicit TJoueur(TPlateau &Plateau);

    // An empty name leaves the current one in place.
    void SetNom(const QString &Nom);
    // Readies the player for a new game with a full stock of 21 tokens.
    void Preparer(const QString &Nom, int Numero);
    // Drops this player's token into a column; false when the column is full.
    bool Jouer(int Colonne);
    // Takes back the token this player placed last.
    void Reprendre();

    const QString &Nom() const { return FNom; }
    int Numero() const { return FNumero; }
    int PionsRestants() const { return FPionsRestants; }

private:
    TPlateau &FPlateau;
    int FNumero = 0;
    QString FNom;
    int FPionsRestants = 0;
};

// The board of 7 columns by 6 rows and its two players, played by the rules and shown in a 7 by 7
// string grid whose top row is the drop row. Columns count from 0 on the left, rows from 0 at the
// top; row -1 is the drop row (Grille.h places each row in the grid). A cell holds a token
// number, 0 when empty.
class TPlateau
{
public:
    static constexpr int Colonnes = Regles::Colonnes;
    static constexpr int Lignes = Regles::Lignes;

    TPlateau(vcl::TPanel &Panel, vcl::TStringGrid &Grille);
    TPlateau(const TPlateau &) = delete;
    TPlateau &operator=(const TPlateau &) = delete;

    // Starts a game, replacing any game in progress; Premier (1 or 2) moves first.
    void NouvellePartie(const QString &Nom1, const QString &Nom2, int Premier);
    // The row where a token dropped into the column lands, -1 when the column is full.
    int LigneLibre(int Colonne) const;
    // The player to move drops a token into the selected column; then the game ends or the
    // turn passes; a win marks its lines on the board until the next game. Returns once the token
    // has landed and any end-of-game message is dismissed.
    void JouerCoup();
    // About the last token placed: the player to move when it completes a line of four or more,
    // -1 when it fills the board without one, 0 when the game goes on.
    int TesterFin() const;
    // No player is to move any more by the time the message shows. The box's own event loop
    // runs until it is dismissed: timer ticks and other handlers may come meanwhile, and find the
    // game over.
    void FinPartie(const QString &Message);
    // Says that a move asked for while no game runs is refused.
    void RefuserCoupHorsPartie() const;
    // Says which column is selected, its tokens and how full it is.
    void AnnoncerColonne() const;
    // Says what a row holds; rows count from 1 at the bottom to 6.
    void AnnoncerRangee(int Rangee) const;
    // Says what the whole board holds, row by row from the bottom.
    void AnnoncerPlateau() const;
    // Says whose turn it is and which column is selected.
    void AnnoncerTour() const;

    // Draws a token (or clears the cell, for any other number) at a board position.
    void AfficherPion(int Numero, QPoint Position);
    // Shows a token falling, 100 ms a row, from the drop row to its landing row.
    void AnimerChute(int Numero, int Colonne, int Ligne);

    int Case(int Colonne, int Ligne) const;
    QPoint DernierCoup() const { return FDernierCoup; }
    // The selected column, where the next token will be dropped.
    int Colonne() const { return FColonne; }
    void SetColonne(int Colonne);
    // 1 or 2 while a game runs, 0 otherwise.
    int JoueurCourant() const { return FJoueurCourant; }
    TJoueur &Joueur(int Numero);
    const TJoueur &Joueur(int Numero) const;

private:
    // A player places its own tokens.
    friend class TJoueur;

    int &CaseRef(int Colonne, int Ligne);
    // Both players' tokens left to play.
    int PionsRestants() const;
    void MarquerAlignements(const std::vector<Regles::TAlignement> &Alignements);
    void AnnulerCoup(TJoueur &Joueur, QPoint CoupPrecedent);
    void EffacerGrille();

    vcl::TPanel &FPanel;
    vcl::TStringGrid &FGrille;
    Regles::TCases FCases {};
    QPoint FDernierCoup {0, 0};
    int FColonne = 3;
    int FJoueurCourant = 0;
    std::array<TJoueur, 2> FJoueurs;
};
