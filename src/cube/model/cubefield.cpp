#include "cube/model/cubefield.h"

#include "cube/model/cubemodel.h"
#include "cube/model/cubemodel_p.h"

namespace kq::cube::model {

// --- CubeDataItem --------------------------------------------------------

QString CubeDataItem::name() const
{
    return d->name;
}

QString CubeDataItem::value() const
{
    return d->value;
}

QVariant CubeDataItem::rawValue() const
{
    return d->raw;
}

QString CubeDataItem::caption() const
{
    return d->caption;
}

void CubeDataItem::setCaption(const QString &caption)
{
    if (d->caption == caption)
        return;
    d->caption = caption;
    d->field->changed(false);
}

bool CubeDataItem::included() const
{
    return d->included;
}

void CubeDataItem::setIncluded(bool included)
{
    if (d->included == included)
        return;
    d->included = included;
    d->field->excluded += included ? -1 : 1;
    d->field->changed(true);
}

CubeField *CubeDataItem::field() const
{
    return &d->field->face;
}

int CubeDataItem::index() const
{
    return d->index;
}

// --- CubeDataItems -------------------------------------------------------

int CubeDataItems::count() const
{
    return int(d->items.size());
}

CubeDataItem *CubeDataItems::item(int index) const
{
    CubeDataItemPrivate *i = d->item(index);
    return i ? &i->face : nullptr;
}

CubeDataItem *CubeDataItems::item(const QString &name) const
{
    for (CubeDataItemPrivate *i : d->items) {
        if (i->name.compare(name, Qt::CaseInsensitive) == 0)
            return &i->face;
    }
    return nullptr;
}

QList<CubeDataItem *> CubeDataItems::all() const
{
    QList<CubeDataItem *> out;
    out.reserve(d->items.size());
    for (CubeDataItemPrivate *i : d->items)
        out.append(&i->face);
    return out;
}

// --- CubeField -----------------------------------------------------------

void CubeFieldPrivate::changed(bool structural)
{
    if (model)
        model->q->invalidate(structural);
}

int CubeFieldPrivate::position() const
{
    return model ? model->order[orientation].indexOf(const_cast<CubeFieldPrivate *>(this)) : 0;
}

QString CubeField::caption() const
{
    return d->caption;
}

void CubeField::setCaption(const QString &caption)
{
    if (d->caption == caption)
        return;
    d->caption = caption;
    d->changed(false);
}

QString CubeField::name() const
{
    return d->name;
}

void CubeField::setName(const QString &name)
{
    if (d->name == name)
        return;
    d->name = name;
    d->changed(true);
}

QString CubeField::source() const
{
    return d->source;
}

void CubeField::setSource(const QString &source)
{
    if (d->source == source)
        return;
    d->source = source;
    if (d->model)
        d->model->fieldSourceChanged(d);
    d->changed(true);
}

int CubeField::orientation() const
{
    return d->orientation;
}

void CubeField::setOrientation(int orientation)
{
    if (orientation < OrientHidden || orientation > OrientPage || orientation == d->orientation)
        return;
    if (d->model)
        d->model->moveToArea(d, orientation);
    else
        d->orientation = orientation;
    d->changed(true);
}

int CubeField::position() const
{
    return d->position();
}

void CubeField::setPosition(int position)
{
    if (!d->model)
        return;
    auto &order = d->model->order[d->orientation];
    const int from = order.indexOf(d);
    const int to = qBound(0, position, int(order.size()) - 1);
    if (from < 0 || from == to)
        return;
    order.move(from, to);
    d->changed(true);
}

int CubeField::index() const
{
    if (!d->model)
        return -1;
    int i = 0;
    for (CubeFieldPrivate *f : d->model->fields) {
        if (f == d)
            return i;
        if (f->orientation == d->orientation)
            ++i;
    }
    return -1;
}

int CubeField::fieldIndex() const
{
    return d->model ? d->model->fields.indexOf(d) : -1;
}

int CubeField::dataIndex() const
{
    return d->dataIndex;
}

QString CubeField::numberFormat() const
{
    return d->numberFormat;
}

void CubeField::setNumberFormat(const QString &format)
{
    if (d->numberFormat == format)
        return;
    d->numberFormat = format;
    d->changed(false);
}

int CubeField::aggregate() const
{
    return d->aggregate;
}

void CubeField::setAggregate(int aggregate)
{
    if (d->aggregate == aggregate)
        return;
    d->aggregate = aggregate;
    d->changed(true);
}

bool CubeField::calculated() const
{
    return d->calculated;
}

void CubeField::setCalculated(bool calculated)
{
    if (d->calculated == calculated)
        return;
    d->calculated = calculated;
    d->changed(true);
}

QString CubeField::expression() const
{
    return d->expression;
}

void CubeField::setExpression(const QString &expression)
{
    if (d->expression == expression)
        return;
    d->expression = expression;
    d->changed(true);
}

int CubeField::opaqueSetting() const
{
    return d->opaque;
}

void CubeField::setOpaqueSetting(int value)
{
    d->opaque = value;
}

bool CubeField::groupFooter() const
{
    return d->groupFooter;
}

void CubeField::setGroupFooter(bool on)
{
    if (d->groupFooter == on)
        return;
    d->groupFooter = on;
    d->changed(false);
}

QString CubeField::totalCaption() const
{
    return d->totalCaption;
}

void CubeField::setTotalCaption(const QString &caption)
{
    if (d->totalCaption == caption)
        return;
    d->totalCaption = caption;
    d->changed(false);
}

bool CubeField::expanded() const
{
    return d->expanded;
}

void CubeField::setExpanded(bool expanded)
{
    const bool had = !d->memberExpanded.isEmpty();
    d->memberExpanded.clear();
    if (d->expanded == expanded && !had)
        return;
    d->expanded = expanded;
    d->changed(false);
}

bool CubeField::shown() const
{
    return d->shown;
}

void CubeField::setShown(bool shown)
{
    if (d->shown == shown)
        return;
    d->shown = shown;
    d->changed(false);
    if (d->model && d->orientation == OrientData)
        emit d->model->q->dataFieldShownChanged(position());
}

float CubeField::width() const
{
    return d->width;
}

void CubeField::setWidth(float width)
{
    if (d->width == width)
        return;
    d->width = width;
    if (d->model)
        emit d->model->q->invalidated(); // a repaint; the layout stays
}

int CubeField::sortType() const
{
    return d->sortType;
}

void CubeField::setSortType(int sortType)
{
    if (d->sortType == sortType)
        return;
    d->sortType = sortType;
    d->changed(false);
}

int CubeField::rankDataField() const
{
    return d->rankDataField;
}

void CubeField::setRankDataField(int dataIndex)
{
    if (d->rankDataField == dataIndex)
        return;
    d->rankDataField = dataIndex;
    d->changed(false);
}

int CubeField::labelDescending() const
{
    return d->labelDescending;
}

void CubeField::setLabelDescending(int descending)
{
    if (d->labelDescending == descending)
        return;
    d->labelDescending = descending;
    d->changed(false);
}

void CubeField::setTotalExpression(const QString &calcName, int kind, const QString &expression)
{
    d->totalExpr.insert(calcName.toLower(), {kind, expression});
    d->changed(false);
}

int CubeField::totalKind(const QString &calcName) const
{
    return d->totalExpr.value(calcName.toLower(), {TotalDefault, QString()}).first;
}

QString CubeField::totalExpression(const QString &calcName) const
{
    return d->totalExpr.value(calcName.toLower()).second;
}

CubeDataItems *CubeField::dataItems()
{
    return &d->dataItems;
}

const CubeDataItems *CubeField::dataItems() const
{
    return &d->dataItems;
}

bool CubeField::filtered() const
{
    return d->excluded > 0;
}

CubeModel *CubeField::model() const
{
    return d->model ? d->model->q : nullptr;
}

// --- CubeFields ----------------------------------------------------------

QList<CubeField *> CubeFields::all() const
{
    QList<CubeField *> out;
    for (CubeFieldPrivate *f : m_model->fields) {
        if (m_orientation < 0 || f->orientation == m_orientation)
            out.append(&f->face);
    }
    return out;
}

QList<CubeField *> CubeFields::byPosition() const
{
    if (m_orientation < 0)
        return all();
    QList<CubeField *> out;
    for (CubeFieldPrivate *f : m_model->order[m_orientation])
        out.append(&f->face);
    return out;
}

int CubeFields::count() const
{
    if (m_orientation < 0)
        return int(m_model->fields.size());
    return int(m_model->order[m_orientation].size());
}

CubeField *CubeFields::item(int index) const
{
    const QList<CubeField *> list = all();
    return index >= 0 && index < list.size() ? list.at(index) : nullptr;
}

CubeField *CubeFields::item(const QString &name) const
{
    for (CubeField *f : all()) {
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return nullptr;
}

CubeField *CubeFields::itemByPosition(int position) const
{
    const QList<CubeField *> list = byPosition();
    return position >= 0 && position < list.size() ? list.at(position) : nullptr;
}

CubeField *CubeFields::add(const QString &source, const QString &caption, int orientation)
{
    return m_model->q->addField(source, caption, orientation);
}

void CubeFields::removeAll()
{
    if (m_orientation < 0) {
        m_model->q->removeAllFields();
        return;
    }
    for (CubeField *f : all())
        m_model->q->removeField(f);
}

} // namespace kq::cube::model
