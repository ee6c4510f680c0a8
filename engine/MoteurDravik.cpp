// SPDX-License-Identifier: GPL-3.0-or-later
#include "MoteurDravik.h"

#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

constexpr int DureeEtapeChute = 100; // milliseconds

// A player as assistive technology names them: the name and the token, or only the token for a
// player with no name.
QString Qui(const TJoueur &joueur)
{
    const QString pion = TexteDuPion(joueur.Numero()).trimmed();
    return joueur.Nom().isEmpty() ? pion : joueur.Nom() + QStringLiteral(" (%1)").arg(pion);
}

// A grid cell's place as the board's accessible table counts it: rows from 1 at the drop row,
// columns from 1 at the left.
QString Place(int col, int row)
{
    return QStringLiteral("ligne %1, colonne %2").arg(row + 1).arg(col + 1);
}

// How a move reads: who played, and the cell where the token came to rest, counted as Place
// counts it; board row r is grid row r + 1.
QString DescriptionDuCoup(const TJoueur &joueur, QPoint position)
{
    return QStringLiteral("%1 : colonne %2, ligne %3")
            .arg(Qui(joueur))
            .arg(position.x() + 1)
            .arg(position.y() + 1 + 1);
}

} // namespace

QString NomDeCase(int col, int row, const QString &texte)
{
    const QString pion = texte.trimmed();
    if (row == 0 && !pion.isEmpty()) {
        return QStringLiteral("%1 à lâcher, %2").arg(pion, Place(col, row));
    }
    return QStringLiteral("%1, %2").arg(pion.isEmpty() ? QStringLiteral("vide") : pion,
                                        Place(col, row));
}

QString TexteDuPion(int Numero)
{
    switch (Numero) {
    case 1:
        return QStringLiteral(" X");
    case 2:
        return QStringLiteral(" O");
    default:
        return {};
    }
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
    FGrille.SetAccessibleCellName(&NomDeCase);
}

void TPlateau::NouvellePartie(const QString &Nom1, const QString &Nom2, int Premier)
{
    FCases = {};
    EffacerGrille();
    Joueur(1).Preparer(Nom1, 1);
    Joueur(2).Preparer(Nom2, 2);
    FJoueurCourant = Premier;
    FGrille.Announce(QStringLiteral("Nouvelle partie : %1 commence.").arg(Qui(Joueur(Premier))));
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
        FGrille.Announce(QStringLiteral("Colonne %1 pleine : coup refusé.").arg(FColonne + 1));
        return;
    }
    try {
        AnimerChute(joueur.Numero(), FDernierCoup.x(), FDernierCoup.y());
    } catch (...) {
        AnnulerCoup(joueur, coupPrecedent);
        throw;
    }
    const int fin = TesterFin();
    QString annonce = DescriptionDuCoup(joueur, FDernierCoup) + QLatin1Char('.');
    if (fin == 0) {
        FJoueurCourant = Regles::JoueurSuivant(FJoueurCourant);
        annonce += QStringLiteral(" À %1 de jouer.").arg(Qui(Joueur(FJoueurCourant)));
    }
    // Told before the end-of-game box opens: the box tells the end itself.
    FGrille.Announce(annonce);
    if (fin == -1) {
        FinPartie(QStringLiteral("PARTIE NULLE !"));
    } else if (fin > 0) {
        FinPartie(Joueur(fin).Nom() + QStringLiteral("\r\nis the winner !"));
    }
}

void TPlateau::RefuserCoupHorsPartie() const
{
    FGrille.Announce(QStringLiteral("Pas de partie en cours : coup refusé."));
}

void TPlateau::AnnoncerColonne() const
{
    const int libres = LigneLibre(FColonne) + 1;
    const QString etat = libres == 0 ? QStringLiteral("pleine")
            : libres == 1            ? QStringLiteral("1 case libre")
                                     : QStringLiteral("%1 cases libres").arg(libres);
    FGrille.Announce(QStringLiteral("Colonne %1 : %2.").arg(FColonne + 1).arg(etat));
}

// A fall cut short by a fault takes the move back whole: the board, the grid and the turn are
// as before the press.
void TPlateau::AnnulerCoup(TJoueur &Joueur, QPoint CoupPrecedent)
{
    for (int ligne = -1; ligne <= FDernierCoup.y(); ++ligne) {
        AfficherPion(0, QPoint(FDernierCoup.x(), ligne));
    }
    Joueur.Reprendre();
    FDernierCoup = CoupPrecedent;
}

int TPlateau::TesterFin() const
{
    return Regles::TesterFin(FCases, {FDernierCoup.x(), FDernierCoup.y()}, FJoueurCourant,
                             Joueur(1).PionsRestants() + Joueur(2).PionsRestants());
}

void TPlateau::FinPartie(const QString &Message)
{
    FJoueurCourant = 0;
    vcl::ShowMessage(Message);
}

void TPlateau::AfficherPion(int Numero, QPoint Position)
{
    FGrille.SetCells(Position.x(), Position.y() + 1, TexteDuPion(Numero));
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
    AfficherPion(Numero, QPoint(Colonne, -1));
    FPanel.Refresh();
    attendreEtape();
    for (int l = -1; l < Ligne; ++l) {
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
        }
    }
}
