// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt Widgets program of the game's size costs: a window of the same client size and
// place with a painted 7 by 7 grid (its top row pale), a button and two one-line edit boxes,
// and nothing else.
#include "ui/Emplacements.h"
#include "vcl/GridMetrics.h"
#include "vcl/SystemColors.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace {

using Metrics = vcl::TGridMetrics;

// The fields go over in QRect's own order of left, top, width and height, so the size is passed as
// it is and no right or bottom edge has to be worked out.
QRect Rectangle(Emplacements::TZone zone)
{
    return {zone.Left, zone.Top, zone.Width, zone.Height};
}

// Stands in for the game's grid with a single widget that draws its cells itself, so the cells add
// no child widgets.
class PaintedGrid : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The background goes first, over the whole widget: whatever the cells leave uncovered,
        // the lines between them included, keeps this colour. QColor ignores the alpha byte of a
        // QRgb, so a plain 0xRRGGBB value paints opaque.
        painter.fillRect(rect(), QColor(QRgb(vcl::TSystemColors::BtnFace)));
        for (int col = 0; col < Metrics::ColCount; ++col) {
            for (int row = 0; row < Metrics::RowCount; ++row) {
                const QRect cell(Metrics::BorderWidth + col * Metrics::ColPitch,
                                 Metrics::BorderWidth + row * Metrics::RowPitch,
                                 Metrics::DefaultColWidth, Metrics::DefaultRowHeight);
                const auto colour = row < Metrics::FixedRows ? Emplacements::CouleurRangeeDeLacher
                                                             : Emplacements::CouleurCases;
                painter.fillRect(cell, QColor(QRgb(colour)));
            }
        }
    }
};

// The parent owns the new widget and deletes it, so callers may drop the returned pointer. Call
// this before the window is shown: a child added to a visible parent stays hidden until it is
// shown itself.
template<typename Widget>
Widget *place(QWidget *parent, QRect geometry)
{
    auto *widget = new Widget(parent);
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Declared after the application, so the window and its children are destroyed before it.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Omsel Dravik floor"));
    using namespace Emplacements;
    const QRect client = Rectangle(Fenetre);
    window.move(client.topLeft());
    window.setFixedSize(client.size());
    // No panel widgets exist here. Controls are direct children of the window, which is why each
    // zone is looked up together with the panel that holds it in the game.
    place<PaintedGrid>(&window, Rectangle(DansLaFenetre(PanelPlateau, Grille)));
    place<QPushButton>(&window, Rectangle(DansLaFenetre(PanelGeneral, ButtonNouvellePartie)))
            ->setText(QStringLiteral("New game"));
    place<QLineEdit>(&window, Rectangle(DansLaFenetre(PanelGeneral, EditJoueur1)))
            ->setText(QStringLiteral("Player 1"));
    place<QLineEdit>(&window, Rectangle(DansLaFenetre(PanelGeneral, EditJoueur2)))
            ->setText(QStringLiteral("Player 2"));
    window.show();
    return application.exec();
}
