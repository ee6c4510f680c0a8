// SPDX-License-Identifier: GPL-3.0-or-later
#include "GridAccessible.h"

#include <QPointer>
#include <QWidget>

namespace vcl {

namespace {

// Children are numbered as the grid's cells, row by row from the fixed row down.
int IndexOf(int row, int column)
{
    // With seven columns, row 2, column 3 is child 17, and child() undoes this with / and %.
    // Children 0 to 6 are the headers, and the table's first cell is child 7.
    return row * TGridCells::ColCount + column;
}

// A cell of the grid: below the fixed row, a cell of the table; in the fixed row, the header of
// its column, apart from the table's rows.
class TCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    TCellAccessible(QWidget *grid, const TGridCells &cells, int row, int column)
        : FGrid(grid), FCells(cells), FRow(row), FColumn(column)
    { }

    // FGrid turns null when the widget is destroyed, so a cell interface that outlives it reports
    // itself invalid.
    bool isValid() const override { return FGrid; }
    // A cell has no QObject from which Qt could look up its interface, so child() registers each
    // one by id.
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override { return table(); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override { }
    QAccessible::Role role() const override
    {
        return IsHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QString text(QAccessible::Text t) const override
    {
        // FGrid is tested first because FCells may be read only while the widget exists.
        return FGrid && t == QAccessible::Name ? FCells.AccessibleCellName(FColumn, FRow)
                                               : QString();
    }

    QRect rect() const override
    {
        if (!FGrid) {
            return {};
        }
        // CellRect() answers in widget coordinates and accessibility wants screen ones; only the
        // corner needs mapping.
        const QRect cell = FCells.CellRect(FColumn, FRow);
        return {FGrid->mapToGlobal(cell.topLeft()), cell.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !FGrid || !FGrid->isVisible();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // A header withholds this interface: its rowIndex() would be 0 - 1 = -1, outside the
        // table.
        return type == QAccessible::TableCellInterface && !IsHeader()
                ? static_cast<QAccessibleTableCellInterface *>(this)
                : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        QAccessibleInterface *grid = table();
        // Asking the grid's child() yields the one registered header interface instead of a second
        // object for the same cell.
        QAccessibleInterface *header = grid ? grid->child(IndexOf(0, FColumn)) : nullptr;
        return header ? QList<QAccessibleInterface *> {header} : QList<QAccessibleInterface *> {};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return FColumn; }
    // FRow counts the fixed row and table rows do not: grid row 1 is table row 0.
    int rowIndex() const override { return FRow - TGridCells::FixedRows; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override
    {
        return QAccessible::queryAccessibleInterface(FGrid);
    }

    // The cell's index among the grid's children.
    int Index() const { return IndexOf(FRow, FColumn); }

private:
    bool IsHeader() const { return FRow < TGridCells::FixedRows; }

    // The cells are the grid's, read only while the grid is there.
    QPointer<QWidget> FGrid;
    // A plain reference, with no warning when the grid goes: test FGrid before each use.
    const TGridCells &FCells;
    int FRow;
    int FColumn;
};

} // namespace

TGridAccessible::TGridAccessible(QWidget *grid, const TGridCells &cells)
    : QAccessibleWidget(grid, QAccessible::Table), FGridCells(cells)
{ }

TGridAccessible::~TGridAccessible()
{
    // Registering a cell handed its ownership to Qt's cache, so it is deleted there by id;
    // pointers obtained from child() end here.
    for (const QAccessible::Id id : std::as_const(FCells)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface *TGridAccessible::Factory(const QString &, QObject *object)
{
    auto *grid = qobject_cast<QWidget *>(object);
    // TGridCells is no QObject, hence dynamic_cast to cross over to the widget's other base. Both
    // pointers name one object, so the reference lasts as long as the widget.
    const auto *cells = dynamic_cast<const TGridCells *>(object);
    return grid && cells ? new TGridAccessible(grid, *cells) : nullptr;
}

void *TGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters: the caller gets a void pointer, which has to hold the address of the table
    // base, not of the whole object.
    return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this)
                                               : QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface *TGridAccessible::cellAt(int row, int column) const
{
    // Without the column check, column 7 would silently give the next row's first cell.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return nullptr;
    }
    return child(IndexOf(row + TGridCells::FixedRows, column));
}

QAccessibleInterface *TGridAccessible::child(int index) const
{
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    // The hash keeps ids, so asking again for an index returns the same interface. Index 17 makes
    // the cell at row 17 / 7 = 2, column 17 % 7 = 3.
    if (!FCells.contains(index)) {
        FCells.insert(index,
                      QAccessible::registerAccessibleInterface(
                              new TCellAccessible(Grid(), FGridCells, index / TGridCells::ColCount,
                                                  index % TGridCells::ColCount)));
    }
    return QAccessible::accessibleInterface(FCells.value(index));
}

int TGridAccessible::childCount() const
{
    // Headers count here, 49 children in all, while rowCount() leaves them out.
    return TGridCells::RowCount * TGridCells::ColCount;
}

int TGridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *cell = dynamic_cast<const TCellAccessible *>(child);
    // A null or foreign interface fails the cast, and another grid's cell fails the table
    // comparison; each gives -1.
    return cell && cell->table() == this ? cell->Index() : -1;
}

QAccessibleInterface *TGridAccessible::childAt(int x, int y) const
{
    const QPoint local = Grid()->mapFromGlobal(QPoint(x, y));
    for (int index = 0; index < childCount(); ++index) {
        const int row = index / TGridCells::ColCount;
        // Rectangles come straight from the grid, so only the cell that is hit gets an interface.
        // Grid lines and the edge belong to no cell and give null.
        if (FGridCells.CellRect(index % TGridCells::ColCount, row).contains(local)) {
            return child(index);
        }
    }
    return nullptr;
}

QString TGridAccessible::columnDescription(int column) const
{
    // Numbered from 1 for the listener: column 0 reads "1".
    return QString::number(column + 1);
}

QString TGridAccessible::rowDescription(int row) const
{
    // The namer expects grid rows, so table row 0 is asked for as row 1.
    return FGridCells.AccessibleRowName(row + TGridCells::FixedRows);
}

int TGridAccessible::columnCount() const
{
    return TGridCells::ColCount;
}

int TGridAccessible::rowCount() const
{
    return TGridCells::RowCount - TGridCells::FixedRows;
}

} // namespace vcl
