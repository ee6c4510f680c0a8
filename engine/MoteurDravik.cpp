// SPDX-License-Identifier: GPL-3.0-or-later
#include "MoteurDravik.h"

#include "Grille.h"

#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"
#include "words/Paroles.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

constexpr int DureeEtapeChute = 100; // milliseconds

// A player as the words for assistive technology name them.
QString Qui(const TJoueur &joueur)
{
    return Paroles::Qui(joueur.Nom(), joueur.Numero());
}

Regles::TCase CaseDe(QPoint Position)
{
    return {Position.x(), Position.y()};
}

// The token a cell of the grid shows, from its text; 0 for none.
int PionAffiche(const QString &Texte)
{
    for (const int numero : {1, 2}) {
        if (Texte == TexteDuPion(numero)) {
            return numero;
        }
    }
    return 0;
}

// How assistive technology names a cell of the grid: by the token it shows, in the board's
// terms.
QString NomDeCellule(int col, int row, const QString &Texte, bool Marque)
{
    const int ligne = Grille::LigneDuPlateau(row);
    const int pion = PionAffiche(Texte);
    return ligne == Grille::LigneDeLacher ? Paroles::NomDeLacher(col, pion)
                                          : Paroles::NomDeCase({col, ligne}, pion, Marque);
}

QString NomDeRangee(int row)
{
    return Paroles::NomDeRangee(Grille::LigneDuPlateau(row));
}

} // namespace

QString TexteDuPion(int Numero)
{
    const QString lettre = Paroles::Lettre(Numero);
    return lettre.isEmpty() ? lettre : QLatin1Char(' ') + lettre;
}

TJoueur::TJoueur(TPlateau &Plateau) : FPlateau(Plateau) { }

void TJoueur::SetNom(const QString &Nom)
{
    if (!Nom.isEmpty()) {
        FNom = Nom;
    }
}

void TJoueur::Preparer(const QString &Nom, int Numero)
{
    SetNom(Nom);
    FNumero = Numero;
    FPionsRestants = Regles::PionsParJoueur;
}

// The token count never refuses a move: it only tells when the board is full.
bool TJoueur::Jouer(int Colonne)
{
    const int ligne = FPlateau.LigneLibre(Colonne);
    if (ligne == -1) {
        return false;
    }
    FPlateau.CaseRef(Colonne, ligne) = FNumero;
    FPlateau.FDernierCoup = QPoint(Colonne, ligne);
    --FPionsRestants;
    return true;
}

void TJoueur::Reprendre()
{
    FPlateau.CaseRef(FPlateau.FDernierCoup.x(), FPlateau.FDernierCoup.y()) = 0;
    ++FPionsRestants;
}

TPlateau::TPlateau(vcl::TPanel &Panel, vcl::TStringGrid &Grille)
    : FPanel(Panel), FGrille(Grille), FJoueurs {TJoueur(*this), TJoueur(*this)}
{
    FGrille.SetSelection(vcl::TGridRect {-1, -1, -1, -1});
    FGrille.SetAccessibleCellName(&NomDeCellule);
    FGrille.SetAccessibleRowName(&NomDeRangee);
}

void TPlateau::NouvellePartie(const QString &Nom1, const QString &Nom2, int Premier)
{
    FCases = {};
    EffacerGrille();
    Joueur(1).Preparer(Nom1, 1);
    Joueur(2).Preparer(Nom2, 2);
    FJoueurCourant = Premier;
    FGrille.Announce(Paroles::NouvellePartie(Qui(Joueur(Premier))));
}

int TPlateau::LigneLibre(int Colonne) const
{
    return Regles::LigneLibre(FCases, Colonne);
}

void TPlateau::JouerCoup()
{
    TJoueur &joueur = Joueur(FJoueurCourant);
    const QPoint coupPrecedent = FDernierCoup;
    if (!joueur.Jouer(FColonne)) {
        FGrille.Announce(Paroles::ColonnePleine(FColonne));
        return;
    }
    try {
        AnimerChute(joueur.Numero(), FDernierCoup.x(), FDernierCoup.y());
    } catch (...) {
        AnnulerCoup(joueur, coupPrecedent);
        throw;
    }
    // The end is told before the end-of-game box opens, which a screen reader shows only by its
    // button.
    const std::vector<Regles::TAlignement> alignements
            = Regles::Alignements(FCases, CaseDe(FDernierCoup));
    const int fin = Regles::TesterFin(alignements, FJoueurCourant, PionsRestants());
    if (fin == 0) {
        FJoueurCourant = Regles::JoueurSuivant(FJoueurCourant);
        FGrille.Announce(Paroles::CoupEtTour(Qui(joueur), CaseDe(FDernierCoup),
                                             Qui(Joueur(FJoueurCourant))));
    } else if (fin == -1) {
        FGrille.Announce(Paroles::CoupNul(Qui(joueur), CaseDe(FDernierCoup)));
        FinPartie(QStringLiteral("PARTIE NULLE !"));
    } else {
        MarquerAlignements(alignements);
        FGrille.Announce(Paroles::CoupGagnant(Qui(joueur), CaseDe(FDernierCoup), alignements));
        FinPartie(Joueur(fin).Nom() + QStringLiteral("\r\nis the winner !"));
    }
}

// The lines' cells show as won on the board, and say so to assistive technology, until the
// grid is cleared for a new game.
void TPlateau::MarquerAlignements(const std::vector<Regles::TAlignement> &Alignements)
{
    for (const Regles::TAlignement &alignement : Alignements) {
        for (const Regles::TCase &cellule : alignement) {
            FGrille.SetMarked(cellule.X, Grille::LigneDeGrille(cellule.Y), true);
        }
    }
}

void TPlateau::RefuserCoupHorsPartie() const
{
    FGrille.Announce(Paroles::CoupHorsPartie());
}

void TPlateau::AnnoncerColonne() const
{
    FGrille.Announce(Paroles::Colonne(FCases, FColonne));
}

void TPlateau::AnnoncerRangee(int Rangee) const
{
    FGrille.Announce(Paroles::Rangee(FCases, Rangee));
}

void TPlateau::AnnoncerPlateau() const
{
    FGrille.Announce(Paroles::Plateau(FCases));
}

void TPlateau::AnnoncerTour() const
{
    FGrille.Announce(FJoueurCourant == 0 ? Paroles::PasDePartie()
                                         : Paroles::Tour(Qui(Joueur(FJoueurCourant)), FColonne));
}

// A fall cut short by a fault takes the move back whole: the board, the grid and the turn are
// as before the press.
void TPlateau::AnnulerCoup(TJoueur &Joueur, QPoint CoupPrecedent)
{
    for (int ligne = Grille::LigneDeLacher; ligne <= FDernierCoup.y(); ++ligne) {
        AfficherPion(0, QPoint(FDernierCoup.x(), ligne));
    }
    Joueur.Reprendre();
    FDernierCoup = CoupPrecedent;
}

int TPlateau::TesterFin() const
{
    return Regles::TesterFin(FCases, CaseDe(FDernierCoup), FJoueurCourant, PionsRestants());
}

int TPlateau::PionsRestants() const
{
    return Joueur(1).PionsRestants() + Joueur(2).PionsRestants();
}

void TPlateau::FinPartie(const QString &Message)
{
    FJoueurCourant = 0;
    vcl::ShowMessage(Message);
}

void TPlateau::AfficherPion(int Numero, QPoint Position)
{
    FGrille.SetCells(Position.x(), Grille::LigneDeGrille(Position.y()), TexteDuPion(Numero));
}

// Each step is put on screen before the thread sleeps; no event is handled until the token has
// landed. Steps are due at whole multiples of the step from the start, so the time spent
// painting them does not add up along the fall.
void TPlateau::AnimerChute(int Numero, int Colonne, int Ligne)
{
    const std::chrono::milliseconds debut = vcl::MonotonicNow();
    int etapes = 0;
    const auto attendreEtape = [&] {
        const auto echeance = debut + ++etapes * std::chrono::milliseconds(DureeEtapeChute);
        vcl::Sleep(int(
                std::max(echeance - vcl::MonotonicNow(), std::chrono::milliseconds(0)).count()));
    };
    AfficherPion(Numero, QPoint(Colonne, Grille::LigneDeLacher));
    FPanel.Refresh();
    attendreEtape();
    for (int l = Grille::LigneDeLacher; l < Ligne; ++l) {
        attendreEtape();
        AfficherPion(0, QPoint(Colonne, l));
        AfficherPion(Numero, QPoint(Colonne, l + 1));
        FPanel.Refresh();
    }
}

int TPlateau::Case(int Colonne, int Ligne) const
{
    return FCases.at(Colonne).at(Ligne);
}

int &TPlateau::CaseRef(int Colonne, int Ligne)
{
    return FCases.at(Colonne).at(Ligne);
}

void TPlateau::SetColonne(int Colonne)
{
    if (Colonne < 0 || Colonne >= Colonnes) {
        throw std::out_of_range("Column out of range");
    }
    FColonne = Colonne;
}

TJoueur &TPlateau::Joueur(int Numero)
{
    return FJoueurs.at(static_cast<std::size_t>(Numero - 1));
}

const TJoueur &TPlateau::Joueur(int Numero) const
{
    return FJoueurs.at(static_cast<std::size_t>(Numero - 1));
}

void TPlateau::EffacerGrille()
{
    for (int col = 0; col < vcl::TStringGrid::ColCount; ++col) {
        for (int row = 0; row < vcl::TStringGrid::RowCount; ++row) {
            FGrille.SetCells(col, row, QString());
            FGrille.SetMarked(col, row, false);
        }
    }
}
