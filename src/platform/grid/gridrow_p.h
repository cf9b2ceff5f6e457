#pragma once

// The state of a row handed to the row-format hook, filled by the grid's
// model for the time of one call.

#include "platform/grid/gridrow.h"

#include <QString>

namespace kq::platform::grid {

class GridModel;

class GridRowPrivate
{
public:
    const GridModel *model = nullptr;
    RowType type = RowType::Record;
    int record = -1; // record index for data rows
    int group = -1;  // group index for group rows
    int groupLevel = 0;
    int recordCount = 0;
    QString styleName;
    QString groupCaption;
};

} // namespace kq::platform::grid
