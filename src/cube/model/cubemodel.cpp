#include "cube/model/cubemodel.h"

#include "cube/model/cubemodel_p.h"

#include <QRegularExpression>

namespace kq::cube::model {

CubeModelPrivate::CubeModelPrivate(CubeModel *model)
    : q(model)
{
    collections[0].reset(new CubeFields(this, -1));
    for (int o = 0; o < 5; ++o)
        collections[o + 1].reset(new CubeFields(this, o));
}

CubeFieldPrivate *CubeModelPrivate::addField(const QString &source, const QString &caption,
                                             int orientation)
{
    auto *f = new CubeFieldPrivate(this);
    f->source = source;
    f->caption = caption;
    f->name = source;
    if (orientation < OrientHidden || orientation > OrientPage)
        orientation = OrientHidden;
    f->orientation = orientation;
    if (orientation == OrientData)
        f->dataIndex = nextDataIndex++;
    fields.append(f);
    order[orientation].append(f);
    q->invalidate();
    return f;
}

CubeFieldPrivate *CubeModelPrivate::stateOf(const CubeField *field) const
{
    for (CubeFieldPrivate *f : fields) {
        if (&f->face == field)
            return f;
    }
    return nullptr;
}

void CubeModelPrivate::fieldSourceChanged(CubeFieldPrivate *f)
{
    evals.remove(f);
}

void CubeModelPrivate::moveToArea(CubeFieldPrivate *f, int orientation)
{
    order[f->orientation].removeAll(f);
    const bool wasData = f->orientation == OrientData;
    f->orientation = orientation;
    order[orientation].append(f);
    if (orientation == OrientData && f->dataIndex == 0)
        f->dataIndex = nextDataIndex++;
    if (wasData != (orientation == OrientData))
        evals.remove(f);
}

bool CubeModelPrivate::fail(int code, const QString &description, const QString &source)
{
    lastCode = code;
    lastError = description;
    bool handled = false;
    emit q->errorOccurred(code, description, source, &handled);
    return false;
}

CubeResult CubeModelPrivate::failed(int code, const QString &description, const QString &source)
{
    fail(code, description, source);
    return result();
}

void CubeModelPrivate::clearError()
{
    lastCode = 0;
    lastError.clear();
}

CubeResult CubeModelPrivate::result() const
{
    if (lastCode == 0)
        return {};
    return kq::core::unexpected(lastError, lastCode);
}

CubeModel::CubeModel(QObject *parent)
    : QObject(parent)
    , d(new CubeModelPrivate(this))
{}

CubeModel::~CubeModel() = default;

int CubeModel::connectType() const
{
    return d->connectType;
}

void CubeModel::setConnectType(int type)
{
    if (d->connectType == type)
        return;
    d->connectType = type;
    d->sourceDirty = true;
    invalidate();
}

QString CubeModel::connect() const
{
    return d->connect;
}

void CubeModel::setConnect(const QString &connect)
{
    if (d->connect == connect)
        return;
    d->connect = connect;
    d->sourceDirty = true;
    invalidate();
}

QString CubeModel::databaseName() const
{
    return d->databaseName;
}

void CubeModel::setDatabaseName(const QString &path)
{
    if (d->databaseName == path)
        return;
    d->databaseName = path;
    d->sourceDirty = true;
    invalidate();
}

QString CubeModel::databasePath() const
{
    if (d->connectType == 5 || (d->databaseName.isEmpty() && !d->connect.isEmpty())) {
        static const QRegularExpression re(QStringLiteral("Data Source\\s*=\\s*([^;]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(d->connect);
        if (m.hasMatch())
            return m.captured(1).trimmed();
    }
    return d->databaseName;
}

QString CubeModel::recordSource() const
{
    return d->recordSource;
}

void CubeModel::setRecordSource(const QString &source)
{
    if (d->recordSource == source)
        return;
    d->recordSource = source;
    d->sourceDirty = true;
    invalidate();
}

bool CubeModel::autoDataRefresh() const
{
    return d->autoRefresh;
}
void CubeModel::setAutoDataRefresh(bool on)
{
    d->autoRefresh = on;
}

QString CubeModel::sqlYearPart() const
{
    return d->yearPart;
}
void CubeModel::setSqlYearPart(const QString &t)
{
    d->yearPart = t;
}
QString CubeModel::sqlQuarterPart() const
{
    return d->quarterPart;
}
void CubeModel::setSqlQuarterPart(const QString &t)
{
    d->quarterPart = t;
}
QString CubeModel::sqlMonthPart() const
{
    return d->monthPart;
}
void CubeModel::setSqlMonthPart(const QString &t)
{
    d->monthPart = t;
}
QString CubeModel::sqlWeekPart() const
{
    return d->weekPart;
}
void CubeModel::setSqlWeekPart(const QString &t)
{
    d->weekPart = t;
}
QString CubeModel::headerCaption() const
{
    return d->header;
}
void CubeModel::setHeaderCaption(const QString &c)
{
    d->header = c;
}
QString CubeModel::footerCaption() const
{
    return d->footer;
}
void CubeModel::setFooterCaption(const QString &c)
{
    d->footer = c;
}

CubeStyle &CubeModel::style()
{
    return d->style;
}
const CubeStyle &CubeModel::style() const
{
    return d->style;
}
void CubeModel::setStyle(const CubeStyle &style)
{
    d->style = style;
}

CubeFields *CubeModel::fields()
{
    return d->collections[0].get();
}
CubeFields *CubeModel::rowFields()
{
    return d->collections[OrientRow + 1].get();
}
CubeFields *CubeModel::columnFields()
{
    return d->collections[OrientColumn + 1].get();
}
CubeFields *CubeModel::dataFields()
{
    return d->collections[OrientData + 1].get();
}
CubeFields *CubeModel::pageFields()
{
    return d->collections[OrientPage + 1].get();
}

CubeField *CubeModel::addField(const QString &source, const QString &caption, int orientation)
{
    return &d->addField(source, caption, orientation)->face;
}

void CubeModel::removeField(CubeField *field)
{
    CubeFieldPrivate *f = d->stateOf(field);
    if (!f)
        return;
    d->fields.removeAll(f);
    d->order[f->orientation].removeAll(f);
    d->evals.remove(f);
    delete f;
    invalidate();
}

void CubeModel::removeAllFields()
{
    d->evals.clear();
    const auto old = d->fields;
    d->fields.clear();
    for (auto &o : d->order)
        o.clear();
    d->nextDataIndex = 1;
    d->rows = CubeAxis();
    d->cols = CubeAxis();
    d->rows.reset();
    d->cols.reset();
    d->clearCells();
    qDeleteAll(old);
    invalidate();
}

CubeField *CubeModel::field(const QString &name) const
{
    return d->collections[0]->item(name);
}

CubeField *CubeModel::dataFieldByIndex(int dataIndex) const
{
    for (CubeFieldPrivate *f : d->order[OrientData]) {
        if (f->dataIndex == dataIndex)
            return &f->face;
    }
    return nullptr;
}

int CubeModel::shownDataFieldCount() const
{
    return int(shownDataFields().size());
}

QList<CubeField *> CubeModel::shownDataFields() const
{
    QList<CubeField *> out;
    for (CubeFieldPrivate *f : d->order[OrientData]) {
        if (f->shown)
            out.append(&f->face);
    }
    return out;
}

QString CubeModel::password() const
{
    return d->password;
}
void CubeModel::setPassword(const QString &password)
{
    d->password = password;
}
int CubeModel::lastErrorCode() const
{
    return d->lastCode;
}
QString CubeModel::lastError() const
{
    return d->lastError;
}
int CubeModel::layoutCount() const
{
    return d->layouts;
}

void CubeModel::invalidate(bool structural)
{
    if (structural)
        d->aggDirty = true;
    d->displayDirty = true;
    emit invalidated();
}

} // namespace kq::cube::model
