#include "platform/report/reportdocument.h"

#include "data/database.h"
#include "data/rowstream.h"
#include "data/dataerror.h"
#include "report/model/reportquery.h"
#include "report/model/reportsql.h"
#include "report/model/selectionformula.h"
#include "platform/report/reportreaders.h"

#include <QDate>
#include <QRegularExpression>
#include <QThread>
#include <system_error>

using namespace kq::report::model;

namespace kq::platform::report {

namespace {

// How long a read waits for the threads when they have read nothing new.
constexpr int kWaitMs = 10;

// The readers' threads by default: some of the processor's cores, the rest
// left to the window and the rest of the machine.
int g_readers = std::clamp(QThread::idealThreadCount() - 2, 1, 6);

// The fields a formula may name: columns of the tables the report reads.
FieldResolver resolverFor(const ReportDefinition &def, const QString &dbPath)
{
    return [def, dbPath](const QString &table, const QString &field) -> QString {
        const QRegularExpression named(
            QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
            QRegularExpression::CaseInsensitiveOption);
        if (!def.from.contains(named) || !reportMayRead(table, field))
            return QString();
        for (const QString &column : kq::data::columnNames(dbPath, table))
            if (column.compare(field, Qt::CaseInsensitive) == 0)
                return table + QLatin1Char('.') + column;
        return QString();
    };
}

// Dates are stored as ISO text.
QVariant bound(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v;
}

} // namespace

ReportDocument::~ReportDocument() = default;

void ReportDocument::setReaders(int count)
{
    g_readers = std::max(1, count);
}

int ReportDocument::readers()
{
    return g_readers;
}

std::unique_ptr<ReportDocument> ReportDocument::open(const ReportDefinition &def,
                                                     const QString &dbPath, const QString &formula,
                                                     QString *error)
{
    try {
        QString why;
        const auto cond = parseSelectionFormula(formula, resolverFor(def, dbPath), &why);
        if (!cond) {
            if (error)
                *error = why;
            return nullptr;
        }
        QVariantList values;
        for (const QVariant &v : cond->values)
            values << bound(v);
        std::unique_ptr<ReportDocument> doc(new ReportDocument);
        doc->m_rules = std::make_unique<const LineRules>(def);
        doc->m_build = std::make_unique<LineBuilder>(*doc->m_rules);
        const ReportQuery query(def, cond->where, values);
        const ReportQuery::Reading reading = query.readingFor(dbPath);
        // Read in parts where the groups can be, otherwise in turn; the rows
        // are never held by the query.
        std::unique_ptr<kq::data::SnapshotReaders> snapshot;
        std::optional<ReportQuery::Parts> parts;
        QStringList names;
        if (reading == ReportQuery::Reading::ByGroup && g_readers > 1) {
            try {
                snapshot = kq::data::SnapshotReaders::open(dbPath, g_readers);
                if (snapshot)
                    parts = query.parts(dbPath, *snapshot, 0);
                if (parts
                    && (parts->groupCount() < 2 || !groupsStayApart(*parts->values(*snapshot, 0))))
                    parts.reset();
                if (parts)
                    names = parts->open(*snapshot, 0, 0, 0)->fieldNames();
            } catch (const kq::data::DataError &) {
                // Reading in parts is only quicker: the rows are read in turn.
                parts.reset();
            }
        }
        if (!parts) {
            doc->m_rows = query.open(dbPath, reading);
            names = doc->m_rows->fieldNames();
        }
        QStringList fields;
        for (const ReportColumn &c : def.columns)
            fields << c.field;
        for (const ReportGroup &g : def.groups)
            fields << g.field;
        for (const QString &f : fields) {
            const QString name = f.section(u'.', -1);
            int i = -1;
            for (int k = 0; k < names.size(); ++k)
                if (names[k].compare(name, Qt::CaseInsensitive) == 0)
                    i = k;
            if (i < 0) {
                if (error)
                    *error = QStringLiteral("O campo \"%1\" não está na consulta do relatório.")
                                 .arg(f);
                return nullptr;
            }
            doc->m_fields << i;
        }
        doc->m_formula = formula;
        doc->m_made = QDateTime::currentDateTime();
        if (parts) {
            try {
                doc->m_readers = std::make_unique<ReportReaders>(
                    std::move(snapshot), std::move(*parts), *doc->m_rules, doc->m_fields);
                doc->m_threads = doc->m_readers->threads();
            } catch (const std::system_error &) {
                // No thread to read on: the same rows, read in turn.
                doc->m_rows = query.open(dbPath, reading);
            }
        }
        return doc;
    } catch (const kq::data::DataError &e) {
        if (error)
            *error = e.description();
        return nullptr;
    }
}

bool ReportDocument::readMore(int rows)
{
    if (m_complete)
        return false;
    if (m_failure)
        throw *m_failure;
    try {
        if (m_readers)
            return takeRead(rows);
        m_cells.resize(size_t(m_fields.size()));
        for (int n = 0; n < rows; ++n) {
            if (!m_rows->next()) {
                m_rows.reset();
                finish();
                return false;
            }
            m_rows->cells(m_fields.constData(), int(m_fields.size()), m_cells.data());
            m_build->addRow(m_cells.data());
            ++m_records;
        }
    } catch (const kq::data::DataError &e) {
        m_failure = e;
        m_rows.reset();
        m_readers.reset();
        throw;
    }
    return true;
}

bool ReportDocument::takeRead(int rows)
{
    const qint64 until = m_records + rows;
    while (m_records < until) {
        ReportReaders::Piece piece;
        if (!m_readers->take(&piece, kWaitMs))
            break;
        if (piece.runStarts)
            m_build->closeForRun();
        m_build->lines().append(std::move(piece.lines));
        m_records += piece.records;
        if (piece.runEnds)
            m_build->join(std::move(*piece.runEnds));
        if (piece.end) {
            m_readers.reset();
            finish();
            return false;
        }
    }
    return true;
}

void ReportDocument::finish()
{
    m_build->finish();
    m_complete = true;
}

void ReportDocument::readLines(int lines)
{
    while (lineCount() < lines && readMore(64)) {
    }
}

void ReportDocument::readAll()
{
    while (readMore(4096)) {
    }
}

QVector<ReportLine> ReportDocument::lines() const
{
    QVector<ReportLine> out;
    for (int i = 0; i < lineCount(); ++i)
        out << line(i);
    return out;
}

} // namespace kq::platform::report
