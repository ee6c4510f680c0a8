// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt Widgets program of the game's size costs: a window of the same client size and
// place with a painted 7 by 7 grid (its top row pale), a button and two one-line edit boxes,
// and nothing else.
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace {

constexpr int Cells = 7;
constexpr int CellWidth = 46;
constexpr int CellHeight = 39;
constexpr int Line = 2;

class PaintedGrid : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(212, 208, 200));
        for (int col = 0; col < Cells; ++col) {
            for (int row = 0; row < Cells; ++row) {
                const QRect cell(Line + col * (CellWidth + Line), Line + row * (CellHeight + Line),
                                 CellWidth, CellHeight);
                painter.fillRect(cell, row == 0 ? QColor(255, 255, 225) : Qt::white);
            }
        }
    }
};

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
    QWidget window;
    window.setWindowTitle(QStringLiteral("Omsel Dravik floor"));
    window.move(294, 118);
    window.setFixedSize(613, 292);
    place<PaintedGrid>(&window, {1, 1, 339, 290});
    place<QPushButton>(&window, {349, 16, 257, 25})->setText(QStringLiteral("New game"));
    place<QLineEdit>(&window, {437, 64, 160, 21})->setText(QStringLiteral("Player 1"));
    place<QLineEdit>(&window, {437, 104, 160, 21})->setText(QStringLiteral("Player 2"));
    window.show();
    return application.exec();
}
