#pragma once

// The state of the cube's fields and of their members, kept by the model that
// made them (cubemodel_p.h): the fields' setters change it, and the model's
// engine, files and queries read and write it directly.

#include "cube/model/cubefield.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kq::cube::model {

class CubeModelPrivate;
class CubeFieldPrivate;

class CubeDataItemPrivate
{
public:
    explicit CubeDataItemPrivate(CubeFieldPrivate *field)
        : field(field)
        , face(this)
    {}

    CubeFieldPrivate *const field;
    QString name;
    QString value;
    QVariant raw;
    QString caption;
    bool included = true;
    int index = 0;
    // What the program holds of the member.
    CubeDataItem face;
};

class CubeFieldPrivate
{
public:
    explicit CubeFieldPrivate(CubeModelPrivate *model)
        : model(model)
        , face(this)
        , dataItems(this)
    {}
    ~CubeFieldPrivate() { qDeleteAll(items); }
    Q_DISABLE_COPY_MOVE(CubeFieldPrivate)

    // A setting changed: the layout is out of date (structural: the
    // aggregates too).
    void changed(bool structural = true);
    // 0-based place in its area.
    int position() const;
    // The member at index (null when out of range).
    CubeDataItemPrivate *item(int index) const
    {
        return index >= 0 && index < items.size() ? items.at(index) : nullptr;
    }

    CubeModelPrivate *const model;
    QString caption;
    QString name;
    QString source;
    int orientation = OrientHidden;
    int dataIndex = 0;
    QString numberFormat;
    int aggregate = AggSum;
    bool calculated = false;
    QString expression;
    int opaque = 0;
    bool groupFooter = true;
    QString totalCaption = QStringLiteral("Total");
    bool expanded = true;
    bool shown = true;
    float width = 100.0f;
    int sortType = SortLabel;
    int rankDataField = 0;
    int labelDescending = 0;
    QHash<QString, QPair<int, QString>> totalExpr;   // by calculated field name (lower case)
    QVector<CubeDataItemPrivate *> items;            // members in label order (owned)
    int excluded = 0;                                // members filtered out
    QHash<QString, bool> memberExpanded;             // per-heading overrides, by member path
    QHash<QString, QPair<QString, bool>> savedItems; // from a file: value -> caption, included
    // What the program holds of the field and of its members.
    CubeField face;
    CubeDataItems dataItems;
};

} // namespace kq::cube::model
