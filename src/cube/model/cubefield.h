#pragma once

#include "cube/model/cubetypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kq::cube::model {

class CubeModel;
class CubeField;
class CubeModelPrivate;
class CubeFieldPrivate;
class CubeDataItemPrivate;

// One member of a dimension field. name is the member's own text (its value
// formatted as the cube shows it: dates dd/MM/yyyy in the locale, numbers
// plainly), value is its key text (the raw value: "3", "2024-05-01"); caption
// is what the headings show (the name until set). included = false filters the
// member's source rows out of every cell and total.
class CubeDataItem
{
public:
    // Made by the cube around the member's state (cubefield_p.h).
    explicit CubeDataItem(CubeDataItemPrivate *d)
        : d(d)
    {}
    Q_DISABLE_COPY_MOVE(CubeDataItem)

    QString name() const;
    QString value() const;
    QVariant rawValue() const;
    QString caption() const;
    void setCaption(const QString &caption);
    bool included() const;
    void setIncluded(bool included);
    CubeField *field() const;
    // Index in the field's data-item collection (0-based, label order).
    int index() const;

private:
    CubeDataItemPrivate *const d;
};

// The members of one dimension field, in label order (the typed value:
// numbers and dates in their order, texts in the Portuguese text order).
// Look-up by name ignores case.
class CubeDataItems
{
public:
    // Made by the cube for the members of a field (cubefield_p.h).
    explicit CubeDataItems(const CubeFieldPrivate *d)
        : d(d)
    {}
    Q_DISABLE_COPY_MOVE(CubeDataItems)

    int count() const;
    CubeDataItem *item(int index) const;           // null when out of range
    CubeDataItem *item(const QString &name) const; // null when none
    QList<CubeDataItem *> all() const;

private:
    const CubeFieldPrivate *const d;
};

// A field of the cube: a dimension (orientation 1 column, 2 row, 4 page, 0
// hidden) or a data field (3). Every setter marks the layout dirty: the model
// lays itself out again before the next query (when auto data refresh is on)
// or at rebuild().
class CubeField
{
public:
    // Made by the cube around the field's state (cubefield_p.h).
    explicit CubeField(CubeFieldPrivate *d)
        : d(d)
    {}
    Q_DISABLE_COPY_MOVE(CubeField)

    QString caption() const;
    void setCaption(const QString &caption);
    // The expression name: the key of look-ups and of calculated expressions.
    QString name() const;
    void setName(const QString &name);
    // Source expression: a column of the record source (bracketed or
    // table-qualified, case-insensitive) or datepart("yyyy"|"q"|"m"|"ww"|"d"|
    // "w"|"y", column) with ' or " quotes.
    QString source() const;
    void setSource(const QString &source);

    int orientation() const;
    // Moves the field to the end of the new area (no-op when unchanged).
    void setOrientation(int orientation);
    // 0-based place in its area (display order). Setting it moves the field:
    // it is taken out and inserted at the new place, the others shift.
    int position() const;
    void setPosition(int position);
    // Index in its orientation's collection (0-based, stable order of adding).
    int index() const;
    // Index in the collection of all fields (0-based).
    int fieldIndex() const;
    // Data fields: 1-based number kept for the field's life (0 is reserved
    // for "by labels" in rankDataField). Dimensions: 0.
    int dataIndex() const;

    QString numberFormat() const;
    void setNumberFormat(const QString &format);
    int aggregate() const;
    void setAggregate(int aggregate);
    // A calculated data field: expression over the other data fields' names
    // (+ - * / parentheses, numbers, groupsum(name)); evaluated per cell on the
    // aggregated values. Division by zero gives an empty cell.
    bool calculated() const;
    void setCalculated(bool calculated);
    QString expression() const;
    void setExpression(const QString &expression);
    // A numeric setting kept (and saved) with no effect on the cube.
    int opaqueSetting() const;
    void setOpaqueSetting(int value);

    // Totals after each group of this field (the outermost field's total is
    // the grand total). Kept with no effect on data fields.
    bool groupFooter() const;
    void setGroupFooter(bool on);
    QString totalCaption() const;
    void setTotalCaption(const QString &caption);
    // Whether the levels below this field are shown. Setting it resets the
    // field's per-heading overrides.
    bool expanded() const;
    void setExpanded(bool expanded);
    // Data fields: shown in the cells. Hidden ones are still computed.
    bool shown() const;
    void setShown(bool shown);
    // Width of the field's heading column in pixels.
    float width() const;
    void setWidth(float width);

    int sortType() const;
    void setSortType(int sortType);
    // dataIndex of the data field that ranks the members; 0 = by labels.
    int rankDataField() const;
    void setRankDataField(int dataIndex);
    // 1 = labels in descending order.
    int labelDescending() const;
    void setLabelDescending(int descending);

    // Total kind and expression of this dimension for the calculated field
    // calcName (kind 4 = expression, evaluated on the group's sums).
    void setTotalExpression(const QString &calcName, int kind, const QString &expression);
    int totalKind(const QString &calcName) const;
    QString totalExpression(const QString &calcName) const;

    // Members of a dimension (empty until the cube has been built).
    CubeDataItems *dataItems();
    const CubeDataItems *dataItems() const;
    // True when some member is filtered out.
    bool filtered() const;

    CubeModel *model() const;
    bool isDataField() const { return orientation() == OrientData; }

private:
    CubeFieldPrivate *const d;
};

// A view of the model's fields: all of them, or those of one orientation.
// Indices are 0-based in the stable order of adding; itemByPosition gives
// the field standing at that place of its area. Look-up by name ignores case
// (names are unique without regard to case).
class CubeFields
{
public:
    // Made by the cube: all its fields (orientation -1) or those of one area.
    CubeFields(CubeModelPrivate *model, int orientation)
        : m_model(model)
        , m_orientation(orientation)
    {}
    Q_DISABLE_COPY_MOVE(CubeFields)

    int count() const;
    CubeField *item(int index) const;           // null when out of range
    CubeField *item(const QString &name) const; // null when none
    CubeField *itemByPosition(int position) const;
    QList<CubeField *> all() const;        // index order
    QList<CubeField *> byPosition() const; // display order
    // Adds a field to the cube (any collection adds to the whole cube; the
    // orientation decides where it stands). Name defaults to the source.
    CubeField *add(const QString &source, const QString &caption, int orientation);
    // Removes every field of this collection from the cube.
    void removeAll();

private:
    CubeModelPrivate *m_model;
    int m_orientation; // -1 = all fields
};

} // namespace kq::cube::model
