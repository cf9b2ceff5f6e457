#pragma once

// The state of a grid's column, kept by the grid that made it: the column's
// setters change it, and the grid and its model read and write it directly.

#include "platform/grid/gridcolumn.h"

#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kq::platform::grid {

class GridEXPrivate;

class GridColumnPrivate
{
public:
    GridColumnPrivate(GridEXPrivate *grid, int index)
        : grid(grid)
        , index(index)
        , face(this)
    {}

    // A setter ran; structure: its field or aggregate changed.
    void changed(bool structure = false);

    GridEXPrivate *const grid;
    const int index;
    QString key;
    QString caption;
    QString field;
    bool visible = true;
    int width = 100;
    QString format;
    Qt::Alignment alignment;
    bool alignmentSet = false;
    Aggregate aggregate = Aggregate::None;
    QString aggregateFormat;
    bool checkBox = false;
    bool editable = false;
    QPointer<GridEX> dropDown;
    QVector<QPair<QVariant, QString>> dropDownItems;
    // What the program holds of the column (GridEX::column).
    GridColumn face;
};

} // namespace kq::platform::grid
