// SPDX-License-Identifier: GPL-3.0-or-later
#include "Grids.h"

#include "Graphics.h"
#include "GridAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <stdexcept>

namespace vcl {

namespace {
constexpr int TextMargin = 2;

void CheckCell(int col, int row)
{
    if (col < 0 || col >= TStringGrid::ColCount || row < 0 || row >= TStringGrid::RowCount) {
        throw std::out_of_range("Grid index out of range");
    }
}

// The platform's virtual key: the top row's keys are the digits 1 to 9 and 0 by their place,
// whatever the layout prints on them (& é " ' ( - è _ ç à on a French one). The place is the X
// keycode, the PC scan code plus 8, which the xcb and Wayland platforms report.
int VirtualKey(const QKeyEvent &event)
{
    constexpr quint32 KeyOne = 10;
    constexpr quint32 KeyZero = KeyOne + 9;
    const quint32 place = event.nativeScanCode();
    if (place >= KeyOne && place < KeyZero) {
        return Qt::Key_1 + int(place - KeyOne);
    }
    return place == KeyZero ? int(Qt::Key_0) : event.key();
}
} // namespace

TStringGrid::TStringGrid(QWidget *parent)
    : QWidget(parent), FColor(clWindow), FFixedColor(clBtnFace)
{
    setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    static const bool accessible = [] {
        QAccessible::installFactory(&TGridAccessible::Factory);
        return true;
    }();
    Q_UNUSED(accessible);
}

QString TStringGrid::Cells(int col, int row) const
{
    return const_cast<TStringGrid *>(this)->Cell(col, row);
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    QString &cell = Cell(col, row);
    if (cell != text) {
        cell = text;
        update(CellRect(col, row));
    }
}

QString &TStringGrid::Cell(int col, int row)
{
    CheckCell(col, row);
    return FCells[col][row];
}

bool TStringGrid::Marked(int col, int row) const
{
    CheckCell(col, row);
    return FMarks[col][row];
}

void TStringGrid::SetMarked(int col, int row, bool marked)
{
    if (Marked(col, row) != marked) {
        FMarks[col][row] = marked;
        update(CellRect(col, row));
    }
}

void TStringGrid::SetSelection(const TGridRect &selection)
{
    FSelection = selection;
    update();
}

void TStringGrid::SetColor(const QColor &color)
{
    FColor = color;
    update();
}

void TStringGrid::SetFixedColor(const QColor &color)
{
    FFixedColor = color;
    update();
}

QRect TStringGrid::CellRect(int col, int row) const
{
    return {BorderWidth + col * ColPitch, BorderWidth + row * RowPitch, DefaultColWidth,
            DefaultRowHeight};
}

bool TStringGrid::IsSelected(int col, int row) const
{
    return row >= FixedRows && col >= FSelection.Left && col <= FSelection.Right
            && row >= FSelection.Top && row <= FSelection.Bottom;
}

// The classic selection colours: they differ from a plain cell in lightness as much as in hue.
bool TStringGrid::StandsOut(int col, int row) const
{
    return IsSelected(col, row) || FMarks[col][row];
}

void TStringGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    PaintEdge(painter);
    painter.setClipRect(contentsRect());
    PaintLines(painter);
    for (int col = 0; col < ColCount; ++col) {
        for (int row = 0; row < RowCount; ++row) {
            if (event->rect().intersects(CellRect(col, row))) {
                PaintCell(painter, col, row);
            }
        }
    }
}

// The platform's sunken edge: a shadow and a dark shadow on the top and left, a highlight and
// a light line on the bottom and right. With the keyboard focus its inner line takes the
// highlight colour, which leaves the cells as they are; as for every focus cue, only once the
// keyboard has been used in the window.
void TStringGrid::PaintEdge(QPainter &painter) const
{
    DrawBevel(painter, rect(), clBtnShadow, clBtnHighlight);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        DrawBevel(painter, inner, clHighlight, clHighlight);
    } else {
        DrawBevel(painter, inner, cl3DDkShadow, clBtnFace);
    }
}

// The fixed row and the line below it make one plain band; the board cells are separated by
// lines in the button-face colour.
void TStringGrid::PaintLines(QPainter &painter) const
{
    const QRect client = contentsRect();
    const int boardTop = client.top() + FixedRows * RowPitch;
    painter.fillRect(QRect(client.left(), client.top(), client.width(), boardTop - client.top()),
                     FFixedColor);
    painter.fillRect(QRect(client.left(), boardTop, client.width(), client.bottom() + 1 - boardTop),
                     clBtnFace);
}

void TStringGrid::PaintCell(QPainter &painter, int col, int row) const
{
    const QRect cell = CellRect(col, row);
    const bool standsOut = StandsOut(col, row);
    const QColor background = standsOut ? clHighlight : row < FixedRows ? FFixedColor : FColor;
    painter.fillRect(cell, background);
    const QString &text = FCells[col][row];
    if (text.isEmpty()) {
        return;
    }
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    painter.setFont(font());
    painter.setPen(standsOut ? clHighlightText : clWindowText);
    painter.drawText(cell.adjusted(TextMargin, TextMargin, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     text);
    painter.restore();
}

// The edge is the grid's frame, outside its client area: the pointer over it is not over the
// grid. A pointer captured by a press still reports where it is, beyond the edge too.
bool TStringGrid::IsOnEdge(QPoint at) const
{
    return rect().contains(at) && !contentsRect().contains(at);
}

void TStringGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (IsOnEdge(at)) {
        return;
    }
    const QPoint client = at - contentsRect().topLeft();
    emit OnMouseMove(client.x(), client.y());
}

void TStringGrid::Announce(const QString &text)
{
    FAnnouncer.Announce(text);
    emit OnAnnounce(text);
}

QString TStringGrid::AccessibleCellName(int col, int row) const
{
    const QString text = Cells(col, row);
    return FCellNamer ? FCellNamer(col, row, text, Marked(col, row)) : text.trimmed();
}

QString TStringGrid::AccessibleRowName(int row) const
{
    return FRowNamer ? FRowNamer(row) : QString::number(row - FixedRows + 1);
}

// Qt marks the window so on Tab; the grid's own keys are keyboard use as well.
void TStringGrid::keyPressEvent(QKeyEvent *event)
{
    if (!window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
        update();
    }
    emit OnKeyDown(VirtualKey(*event), event->modifiers(), FRepeats.IsRepeat(*event));
}

void TStringGrid::keyReleaseEvent(QKeyEvent *event)
{
    FRepeats.IsRepeat(*event);
    QWidget::keyReleaseEvent(event);
}

// A double click's second press arrives here as well (through mouseDoubleClickEvent), as an
// ordinary press.
void TStringGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (IsOnEdge(at)) {
        return;
    }
    const QPoint client = at - contentsRect().topLeft();
    emit OnMouseDown(event->button(), client.x(), client.y());
}

} // namespace vcl
