// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"

#include "Disposition.h"
#include "ui/Version.h"

#include "engine/Grille.h"

#include "vcl/Graphics.h"
#include "vcl/Guard.h"
#include "vcl/SysUtils.h"

#include <QKeySequence>
#include <QPointer>

#include <algorithm>

namespace {

constexpr int DureeVisible = 1000; // milliseconds the hover token shows
constexpr int DureeCachee = 250; // and stays hidden
constexpr std::chrono::milliseconds DelaiApresCoup {100};
constexpr int LongueurNom = 20;
// The keys that read the board aloud and in braille.
constexpr int TouchePlateau = Qt::Key_P;
constexpr int ToucheTour = Qt::Key_T;
constexpr int ToucheColonne = Qt::Key_C;

// A control named as its field, as the form's controls are found by name.
template<typename Control>
Control *Creer(QWidget *parent, const char *nom, QRect place)
{
    auto *control = new Control(parent);
    control->setObjectName(QLatin1String(nom));
    control->setGeometry(place);
    return control;
}

template<typename Control>
Control *Creer(QWidget *parent, const char *nom, int left, int top, int width, int height)
{
    return Creer<Control>(parent, nom, QRect(left, top, width, height));
}

vcl::TLabel *CreerLegende(QWidget *parent, const char *nom, const QString &texte, QFont font,
                          QRect place)
{
    auto *label = Creer<vcl::TLabel>(parent, nom, place);
    label->setText(texte);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

TFMain::TFMain()
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QString::fromUtf8(OmselCaption));
    const QRect fenetre = Disposition::Fenetre;
    SetBounds(fenetre.left(), fenetre.top(), fenetre.width(), fenetre.height());
    setFont(vcl::SansSerif(11));
    CreerControles();
    NommerPourLAccessibilite();
    Connecter();
}

TFMain::~TFMain() = default;

// The window's layout: each control's parent, place (left, top, width, height) and settings.
void TFMain::CreerControles()
{
    const QFont gras = vcl::SansSerif(11, true);
    const QFont pion = Disposition::PoliceDesPions();

    PanelPlateau = Creer<vcl::TPanel>(this, "PanelPlateau", Disposition::PanelPlateau);

    StringGrid = Creer<vcl::TStringGrid>(PanelPlateau, "StringGrid", Disposition::Grille);
    Disposition::HabillerGrille(*StringGrid);
    StringGrid->setCursor(Qt::PointingHandCursor);

    PanelGeneral = Creer<vcl::TPanel>(this, "PanelGeneral", Disposition::PanelGeneral);
    PanelGeneral->SetBevelOuter(vcl::TBevelCut::bvNone);

    ButtonNouvellePartie = Creer<vcl::TButton>(PanelGeneral, "ButtonNouvellePartie",
                                               Disposition::ButtonNouvellePartie);
    ButtonNouvellePartie->setText(QStringLiteral("Commencer une nouvelle partie"));
    ButtonNouvellePartie->setFont(gras);
    ButtonNouvellePartie->setCursor(Qt::PointingHandCursor);

    Label1 = CreerLegende(PanelGeneral, "Label1", QStringLiteral("X"), pion, {8, 56, 23, 37});
    LabelJoueur1 = CreerLegende(PanelGeneral, "LabelJoueur1", QStringLiteral("Joueur 1"), gras,
                                {38, 68, 50, 13});

    EditJoueur1 = Creer<vcl::TEdit>(PanelGeneral, "EditJoueur1", Disposition::EditJoueur1);
    EditJoueur1->setText(QStringLiteral("Joueur 1"));
    EditJoueur1->setMaxLength(LongueurNom);
    QPalette menu = EditJoueur1->palette();
    menu.setColor(QPalette::Base, vcl::clMenu);
    EditJoueur1->setPalette(menu);

    Label2 = CreerLegende(PanelGeneral, "Label2", QStringLiteral("O"), pion, {6, 96, 27, 37});
    LabelJoueur2 = CreerLegende(PanelGeneral, "LabelJoueur2", QStringLiteral("Joueur 2"), gras,
                                {37, 108, 50, 13});

    EditJoueur2 = Creer<vcl::TEdit>(PanelGeneral, "EditJoueur2", Disposition::EditJoueur2);
    EditJoueur2->setText(QStringLiteral("Joueur 2"));
    EditJoueur2->setMaxLength(LongueurNom);

    Timer = new vcl::TTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->SetEnabled(false);
    Timer->SetInterval(DureeCachee);

    setTabOrder(StringGrid, ButtonNouvellePartie);
    setTabOrder(ButtonNouvellePartie, EditJoueur1);
    setTabOrder(EditJoueur1, EditJoueur2);
    StringGrid->setFocus();
}

void TFMain::NommerPourLAccessibilite()
{
    PanelPlateau->setAccessibleName(QStringLiteral("Plateau"));
    StringGrid->setAccessibleName(QStringLiteral("Plateau de jeu"));
    StringGrid->setAccessibleDescription(
            QStringLiteral("Flèches, Début, Fin ou chiffres 1 à 7 : choisir la colonne. "
                           "Entrée, Espace ou Bas : lâcher le pion. %1 : le plateau. "
                           "Ctrl et 1 à %2 : une rangée. %3 : le tour. %4 : la colonne.")
                    .arg(QKeySequence(TouchePlateau).toString())
                    .arg(TPlateau::Lignes)
                    .arg(QKeySequence(ToucheTour).toString(),
                         QKeySequence(ToucheColonne).toString()));
    PanelGeneral->setAccessibleName(QStringLiteral("Partie et joueurs"));
    EditJoueur1->setAccessibleName(QStringLiteral("Nom du joueur 1, qui joue X"));
    EditJoueur2->setAccessibleName(QStringLiteral("Nom du joueur 2, qui joue O"));
    Label1->setAccessibleName(QStringLiteral("X : joueur 1"));
    Label2->setAccessibleName(QStringLiteral("O : joueur 2"));
    LabelJoueur1->setBuddy(EditJoueur1);
    LabelJoueur2->setBuddy(EditJoueur2);
}

void TFMain::Connecter()
{
    using vcl::Guarded;
    connect(this, &TFMain::OnShow, this, Guarded(this, &TFMain::FormShow));
    connect(ButtonNouvellePartie, &vcl::TButton::clicked, this,
            Guarded(this, &TFMain::ButtonNouvellePartieClick));
    connect(EditJoueur1, &vcl::TEdit::OnKeyUp, this, Guarded(this, &TFMain::EditJoueur1KeyUp));
    connect(EditJoueur2, &vcl::TEdit::OnKeyUp, this, Guarded(this, &TFMain::EditJoueur1KeyUp));
    connect(Timer, &vcl::TTimer::OnTimer, this, Guarded(this, &TFMain::TimerTimer));
    connect(StringGrid, &vcl::TStringGrid::OnMouseMove, this,
            Guarded(this, &TFMain::StringGridMouseMove));
    connect(StringGrid, &vcl::TStringGrid::OnMouseDown, this,
            Guarded(this, &TFMain::StringGridMouseDown));
    connect(StringGrid, &vcl::TStringGrid::OnKeyDown, this,
            Guarded(this, &TFMain::StringGridKeyDown));
}

void TFMain::FormShow()
{
    Timer->SetEnabled(false);
    FPlateau = std::make_unique<TPlateau>(*PanelPlateau, *StringGrid);
}

// A running timer keeps its countdown; the names are read afresh from both boxes.
void TFMain::ButtonNouvellePartieClick()
{
    Timer->SetEnabled(true);
    vcl::Randomize();
    const int premier = vcl::Random(2) + 1;
    FPlateau->NouvellePartie(EditJoueur1->text(), EditJoueur2->text(), premier);
}

// Shared by both name boxes: the name changes at every key release, even during a game.
void TFMain::EditJoueur1KeyUp(QObject *Sender)
{
    if (!FPlateau) {
        return;
    }
    const int joueur = Sender == EditJoueur1 ? 1 : 2;
    FPlateau->Joueur(joueur).SetNom(qobject_cast<vcl::TEdit *>(Sender)->text());
}

// The hover token's blink step. With no Sender it only erases the token.
void TFMain::TimerTimer(QObject *Sender)
{
    if (!FPlateau || FPlateau->JoueurCourant() == 0) {
        Timer->SetEnabled(false);
        return;
    }
    const QPoint dessus(FPlateau->Colonne(), Grille::LigneDeLacher);
    if (Timer->Tag() == 0 && Sender) {
        FPlateau->AfficherPion(FPlateau->JoueurCourant(), dessus);
        Timer->SetTag(1);
        Timer->SetInterval(DureeVisible);
    } else {
        FPlateau->AfficherPion(0, dessus);
        Timer->SetTag(0);
        Timer->SetInterval(DureeCachee);
    }
}

void TFMain::StringGridMouseMove(int X)
{
    if (FPlateau->JoueurCourant() == 0) {
        return;
    }
    ChoisirColonne(vcl::TStringGrid::ColAt(X));
}

// A showing hover token follows the selection at once, for a full second; a hidden one
// reappears over the new column at the next tick.
void TFMain::ChoisirColonne(int Colonne)
{
    if (Colonne == FPlateau->Colonne()) {
        return;
    }
    if (Timer->Enabled() && Timer->Tag() == 1) {
        TimerTimer(nullptr);
        FPlateau->SetColonne(Colonne);
        TimerTimer(this);
    }
    FPlateau->SetColonne(Colonne);
}

// Presses queued while a token fell arrive right after the move and fall within the delay.
void TFMain::StringGridMouseDown()
{
    if (FDernierClic && vcl::MonotonicNow() - *FDernierClic < DelaiApresCoup) {
        return;
    }
    if (FPlateau->JoueurCourant() == 0) {
        return;
    }
    const QPointer<TFMain> fenetre(this);
    FPlateau->JouerCoup();
    if (fenetre) { // the window may have gone while the end-of-game box was open
        FDernierClic = vcl::MonotonicNow();
    }
}

// The keyboard selects a column as the pointer does, and drops the token as a press does. A
// held key drops one token: its repeats would play for both players in turn. A player who
// cannot see the board hears each column chosen, why a drop with no game does nothing, and the
// board whenever they ask, also once the game is over.
void TFMain::StringGridKeyDown(int Key, Qt::KeyboardModifiers Shift, bool Repeated)
{
    if (LireLePlateau(Key, Shift, Repeated)) {
        return;
    }
    const bool lacher = Key == Qt::Key_Down || Key == Qt::Key_Return || Key == Qt::Key_Enter
            || Key == Qt::Key_Space;
    if (lacher) {
        if (Repeated) {
            return;
        }
        if (FPlateau->JoueurCourant() == 0) {
            FPlateau->RefuserCoupHorsPartie();
            return;
        }
        StringGridMouseDown();
        return;
    }
    if (FPlateau->JoueurCourant() == 0) {
        return;
    }
    if (const std::optional<int> colonne = ColonneDeLaTouche(Key)) {
        ChoisirColonne(*colonne);
        FPlateau->AnnoncerColonne();
    }
}

// Letters of the game's own, free on the focused board, and Ctrl with a row's digit: none is a
// screen reader's key. A held key reads once.
bool TFMain::LireLePlateau(int Key, Qt::KeyboardModifiers Shift, bool Repeated)
{
    const bool chiffre = Key >= Qt::Key_0 && Key <= Qt::Key_9;
    const bool rangee = Shift.testFlag(Qt::ControlModifier) && chiffre;
    if (!rangee && Key != ToucheTour && Key != ToucheColonne && Key != TouchePlateau) {
        return false;
    }
    if (Repeated) {
        return true;
    }
    if (rangee) {
        if (Key - Qt::Key_0 >= 1 && Key - Qt::Key_0 <= TPlateau::Lignes) {
            FPlateau->AnnoncerRangee(Key - Qt::Key_0);
        }
    } else if (Key == ToucheTour) {
        FPlateau->AnnoncerTour();
    } else if (Key == ToucheColonne) {
        FPlateau->AnnoncerColonne();
    } else {
        FPlateau->AnnoncerPlateau();
    }
    return true;
}

std::optional<int> TFMain::ColonneDeLaTouche(int Key) const
{
    const int colonne = FPlateau->Colonne();
    const int derniere = TPlateau::Colonnes - 1;
    switch (Key) {
    case Qt::Key_Left:
        return std::max(colonne - 1, 0);
    case Qt::Key_Right:
        return std::min(colonne + 1, derniere);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return derniere;
    default:
        if (Key >= Qt::Key_1 && Key <= Qt::Key_1 + derniere) {
            return Key - Qt::Key_1;
        }
        return std::nullopt;
    }
}
