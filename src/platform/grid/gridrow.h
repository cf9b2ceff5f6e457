#pragma once

#include "platform/grid/gridtypes.h"

#include <QString>
#include <QVariant>

namespace kq::platform::grid {

class GridRowPrivate;

// The row handed to the row-format hook (GridEX::formatRow) before the row is
// first drawn or printed. The hook reads the row and may set its style name
// and, on a group row, its caption. What the hook sets is kept until the grid
// is refreshed, regrouped or its styles change.
class GridRow
{
public:
    // Made by the grid's model around the row's state (gridrow_p.h).
    explicit GridRow(GridRowPrivate &d)
        : d(&d)
    {}
    Q_DISABLE_COPY_MOVE(GridRow)

    RowType type() const;
    bool isRecord() const { return type() == RowType::Record; }
    bool isGroupHeader() const { return type() == RowType::GroupHeader; }

    // Value of column n (from 1, designed order, hidden included). On a group
    // row only the grouped column has a value; other columns give an invalid
    // QVariant.
    QVariant value(int column) const;
    // The text the grid shows for column n (format and drop-down applied).
    QString text(int column) const;

    // Style name (a FormatStyle added with GridEX::addFormatStyle); a name with
    // no style leaves the ordinary look. Case is ignored.
    QString styleName() const;
    void setStyleName(const QString &name);

    // Group rows: the caption the grid gave ("Loja: 001") until set.
    QString groupCaption() const;
    void setGroupCaption(const QString &caption);
    // Group rows: grouping level from 1; the number of records in the group.
    int groupLevel() const;
    int recordCount() const;
    // Group and total rows: the sum of column n over the group's records
    // (nulls skipped; 0.0 for an empty or non-number column).
    double groupSum(int column) const;

private:
    GridRowPrivate *const d;
};

} // namespace kq::platform::grid
