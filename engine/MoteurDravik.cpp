// SPDX-License-Identifier: GPL-3.0-or-later
#include "MoteurDravik.h"

#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"

#include <QStringList>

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

// Players count the rows from the bottom, 1 to 6; the board's own rows count from the top.
int Rangee(int Ligne)
{
    return TPlateau::Lignes - Ligne;
}

// A cell in a row or column read aloud or in braille: its token, or a dot when it is empty.
QString Signe(int Numero)
{
    const QString pion = TexteDuPion(Numero).trimmed();
    return pion.isEmpty() ? QStringLiteral(".") : pion;
}

// How a move reads: who played, and the cell where the token came to rest.
QString DescriptionDuCoup(const TJoueur &joueur, QPoint position)
{
    return QStringLiteral("%1 : colonne %2, rangée %3.")
            .arg(Qui(joueur))
            .arg(position.x() + 1)
            .arg(Rangee(position.y()));
}

const QString CommentCommencer = QStringLiteral("Tabulation puis Espace pour en commencer une.");

} // namespace

QString NomDeCase(int col, int row, const QString &texte)
{
    const QString pion = texte.trimmed();
    if (row == 0) {
        const QString colonne = QStringLiteral("colonne %1").arg(col + 1);
        return pion.isEmpty() ? colonne : QStringLiteral("%1 : %2 à lâcher").arg(colonne, pion);
    }
    return QStringLiteral("%1 c%2 r%3")
            .arg(pion.isEmpty() ? QStringLiteral("vide") : pion)
            .arg(col + 1)
            .arg(Rangee(row - 1));
}

QString NomDeRangee(int row)
{
    return QStringLiteral("Rangée %1").arg(Rangee(row - 1));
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
    FGrille.SetAccessibleRowName(&NomDeRangee);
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
    QString annonce = DescriptionDuCoup(joueur, FDernierCoup);
    if (fin == 0) {
        FJoueurCourant = Regles::JoueurSuivant(FJoueurCourant);
        annonce += QStringLiteral(" À %1 de jouer.").arg(Qui(Joueur(FJoueurCourant)));
    } else if (fin == -1) {
        annonce += QStringLiteral(" Partie nulle.");
    } else {
        annonce += QStringLiteral(" %1 gagne la partie.").arg(Qui(Joueur(fin)));
    }
    // Told before the end-of-game box opens, which a screen reader shows only by its button.
    FGrille.Announce(annonce);
    if (fin == -1) {
        FinPartie(QStringLiteral("PARTIE NULLE !"));
    } else if (fin > 0) {
        FinPartie(Joueur(fin).Nom() + QStringLiteral("\r\nis the winner !"));
    }
}

void TPlateau::RefuserCoupHorsPartie() const
{
    FGrille.Announce(QStringLiteral("Pas de partie en cours : coup refusé. ") + CommentCommencer);
}

// Its tokens from the bottom up, then how many cells are free.
void TPlateau::AnnoncerColonne() const
{
    const int libre = LigneLibre(FColonne);
    QStringList pions;
    for (int ligne = Lignes - 1; ligne > libre; --ligne) {
        pions.append(Signe(Case(FColonne, ligne)));
    }
    const int libres = libre + 1;
    const QString etat = libres == 0 ? QStringLiteral("pleine")
            : libres == 1            ? QStringLiteral("1 case libre")
                                     : QStringLiteral("%1 cases libres").arg(libres);
    const QString contenu
            = pions.isEmpty() ? QStringLiteral("vide") : pions.join(QStringLiteral(", "));
    FGrille.Announce(QStringLiteral("Colonne %1 : %2 ; %3.").arg(FColonne + 1).arg(contenu, etat));
}

// One line of braille holds a row: its number and its seven cells.
QString TPlateau::TexteDeRangee(int Rangee) const
{
    const int ligne = Lignes - Rangee;
    QStringList cases;
    for (int colonne = 0; colonne < Colonnes; ++colonne) {
        cases.append(Signe(Case(colonne, ligne)));
    }
    return QStringLiteral("Rangée %1 : %2").arg(Rangee).arg(cases.join(QLatin1Char(' ')));
}

void TPlateau::AnnoncerRangee(int Rangee) const
{
    FGrille.Announce(TexteDeRangee(Rangee));
}

// From the bottom row up to the highest that holds a token; the empty rows above are told in
// one go.
void TPlateau::AnnoncerPlateau() const
{
    int hauteur = 0;
    for (int colonne = 0; colonne < Colonnes; ++colonne) {
        hauteur = std::max(hauteur, Lignes - 1 - LigneLibre(colonne));
    }
    if (hauteur == 0) {
        FGrille.Announce(QStringLiteral("Plateau vide."));
        return;
    }
    QStringList rangees;
    for (int rangee = 1; rangee <= hauteur; ++rangee) {
        rangees.append(TexteDeRangee(rangee));
    }
    if (hauteur == Lignes - 1) {
        rangees.append(QStringLiteral("rangée %1 vide.").arg(Lignes));
    } else if (hauteur < Lignes) {
        rangees.append(QStringLiteral("rangées %1 à %2 vides.").arg(hauteur + 1).arg(Lignes));
    }
    FGrille.Announce(rangees.join(QStringLiteral(" ; ")));
}

void TPlateau::AnnoncerTour() const
{
    if (FJoueurCourant == 0) {
        FGrille.Announce(QStringLiteral("Pas de partie en cours. ") + CommentCommencer);
        return;
    }
    FGrille.Announce(QStringLiteral("À %1 de jouer, colonne %2.")
                             .arg(Qui(Joueur(FJoueurCourant)))
                             .arg(FColonne + 1));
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
