// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GridCells.h"

#include <QAccessibleWidget>
#include <QHash>

namespace vcl {

// How assistive technology sees a grid widget of text cells, such as the string grid: a table
// of ColCount columns by the rows below the fixed one, whose cells are named as the grid names
// them; the fixed row's cells are its column headers, children of the grid before the table's.
class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    TGridAccessible(QWidget *grid, const TGridCells &cells);
    ~TGridAccessible() override;

    // The factory that gives every grid widget of text cells this interface.
    static QAccessibleInterface *Factory(const QString &className, QObject *object);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override { }

private:
    QWidget *Grid() const { return widget(); }

    const TGridCells &FGridCells;
    // Cell interfaces are made on demand and live as long as the grid's.
    mutable QHash<int, QAccessible::Id> FCells;
};

} // namespace vcl
