// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GridCells.h"

#include "desktop/Announcer.h"
#include "desktop/KeyRepeats.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

namespace vcl {

// A range of grid cells, bounds included; (-1, -1, -1, -1) is no cell at all.
struct TGridRect
{
    int Left = -1;
    int Top = -1;
    int Right = -1;
    int Bottom = -1;
    bool operator==(const TGridRect &) const = default;
};

// A grid of 7 by 7 text cells whose top row is fixed, drawn with the platform's geometry
// (TGridMetrics): lines between the board cells only, the fixed row as one plain band, inside a
// sunken edge. Mouse positions are given in the client area, inside that edge; the edge itself
// reports none.
class TStringGrid : public QWidget, public TGridCells
{
    Q_OBJECT

public:
    explicit TStringGrid(QWidget *parent = nullptr);

    QString Cells(int col, int row) const override;
    // Repaints that cell alone, and only when its text changes.
    void SetCells(int col, int row, const QString &text);

    // A marked cell stands out as a selected one does, each on its own; repaints that cell alone,
    // and only when its mark changes.
    bool Marked(int col, int row) const;
    void SetMarked(int col, int row, bool marked);

    TGridRect Selection() const { return FSelection; }
    void SetSelection(const TGridRect &selection);

    void SetColor(const QColor &color);
    void SetFixedColor(const QColor &color);

    // Where a cell is drawn, in the widget's own coordinates.
    QRect CellRect(int col, int row) const override;

    // Tells assistive technology what just happened on the grid.
    void Announce(const QString &text);

    // How assistive technology names a cell, from its place, text and mark; by default its text
    // without its padding.
    using TCellNamer = std::function<QString(int col, int row, const QString &text, bool marked)>;
    void SetAccessibleCellName(TCellNamer namer) { FCellNamer = std::move(namer); }
    QString AccessibleCellName(int col, int row) const override;
    // How assistive technology names a row below the fixed one; by default its number from the
    // top, 1 for the first row below the fixed one.
    using TRowNamer = std::function<QString(int row)>;
    void SetAccessibleRowName(TRowNamer namer) { FRowNamer = std::move(namer); }
    QString AccessibleRowName(int row) const override;

signals:
    void OnMouseMove(int X, int Y);
    void OnMouseDown(Qt::MouseButton button, int X, int Y);
    // Key: the Qt key, but a key of the keyboard's top row is its digit whatever the layout.
    // Shift: the modifier keys held with it. Repeated: sent by the keyboard's auto-repeat while
    // the key is held, not a fresh press.
    void OnKeyDown(int Key, Qt::KeyboardModifiers Shift, bool Repeated);
    // Each text told to assistive technology, as it is told.
    void OnAnnounce(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QString &Cell(int col, int row);
    bool IsSelected(int col, int row) const;
    bool StandsOut(int col, int row) const;
    bool IsOnEdge(QPoint at) const;
    void PaintEdge(QPainter &painter) const;
    void PaintLines(QPainter &painter) const;
    void PaintCell(QPainter &painter, int col, int row) const;

    std::array<std::array<QString, RowCount>, ColCount> FCells;
    std::array<std::array<bool, RowCount>, ColCount> FMarks {};
    TGridRect FSelection {0, FixedRows, 0, FixedRows};
    desktop::TKeyRepeats FRepeats;
    QColor FColor;
    QColor FFixedColor;
    desktop::TAnnouncer FAnnouncer {*this};
    TCellNamer FCellNamer;
    TRowNamer FRowNamer;
};

} // namespace vcl
