#include "import/mapping.h"

#include "data/dataerror.h"
#include "data/datafolder.h"
#include "data/importwriter.h"
#include "import/importerror.h"
#include "import/jetdate.h"
#include "core/format.h"

#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kq::import {

namespace {

// How the program stores a field, from its declared type.
enum class Kind { Text, Date, Real, Integer, Boolean };

using kq::data::WriteValue;

// A value as the messages show it.
QString shown(const WriteValue &v)
{
    switch (v.type) {
    case WriteValue::Type::Null:
        return QStringLiteral("vazio");
    case WriteValue::Type::Integer:
        return QString::number(v.integer);
    case WriteValue::Type::Real:
        return kq::core::formatPlain(v.real);
    case WriteValue::Type::Text:
        return QString::fromUtf8(v.text);
    }
    return QString();
}

struct TargetColumn
{
    QString name;
    Kind kind = Kind::Text;
    bool primaryKey = false;
    bool password = false;
    // The value a Null takes in a NOT NULL field with a default.
    std::optional<WriteValue> whenNull;
};

struct TargetTable
{
    QString name;
    QList<TargetColumn> columns;

    // Only a table whose every field has a default (parametros) keeps a row
    // with nothing in it.
    bool takesEmptyRows() const
    {
        return std::all_of(columns.begin(), columns.end(),
                           [](const TargetColumn &c) { return c.whenNull.has_value(); });
    }
};

// A field of the new table and where its value comes from.
struct Plan
{
    TargetColumn column;
    int source = -1;
};

QString key(const QString &name)
{
    return name.toCaseFolded();
}

Kind kindOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("DATE")))
        return Kind::Date;
    if (t.contains(QLatin1String("BOOL")))
        return Kind::Boolean;
    if (t.contains(QLatin1String("INT")))
        return Kind::Integer;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
        || t.contains(QLatin1String("DOUB")))
        return Kind::Real;
    return Kind::Text;
}

// A step of the new database, its failure told as the import's.
template<typename Step>
auto newDatabase(Step step)
{
    try {
        return step();
    } catch (const kq::data::DataError &e) {
        throw ImportError(QStringLiteral("Falha do banco novo: %1").arg(e.description()));
    }
}

// The program's tables, in the order the schema makes them.
QList<TargetTable> targetTables(const kq::data::ImportWriter &writer)
{
    QList<TargetTable> tables;
    for (const kq::data::NewTable &t : newDatabase([&] { return writer.tables(); })) {
        TargetTable table{t.name, {}};
        for (const kq::data::NewColumn &n : t.columns) {
            TargetColumn c;
            c.name = n.name;
            c.kind = kindOf(n.declaredType);
            c.primaryKey = n.primaryKey;
            c.password = key(t.name) == key(QStringLiteral("usuarios"))
                         && key(c.name) == key(QStringLiteral("senha"));
            c.whenNull = n.whenNull;
            table.columns.append(c);
        }
        tables.append(table);
    }
    return tables;
}

// A Jet Currency value (ten-thousandths) as the nearest double to its
// decimal value: one correctly rounded division while the count is exact.
double currencyValue(qint64 tenThousandths)
{
    constexpr qint64 kExact = qint64(1) << 53;
    if (tenThousandths > -kExact && tenThousandths < kExact)
        return double(tenThousandths) / 10000.0;
    const qint64 whole = tenThousandths / 10000;
    const qint64 part = std::llabs(tenThousandths % 10000);
    const QString text
        = QStringLiteral("%1%2.%3")
              .arg(tenThousandths < 0 && whole == 0 ? QStringLiteral("-") : QString())
              .arg(whole)
              .arg(part, 4, 10, QLatin1Char('0'));
    return text.toDouble();
}

std::optional<qint64> wholeNumber(double d)
{
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

std::optional<bool> yesNo(const QString &text)
{
    const QString t = text.trimmed().toCaseFolded();
    static const QStringList yes{"1", "-1", "sim", "s", "true", "verdadeiro", "yes"};
    static const QStringList no{"", "0", "não", "nao", "n", "false", "falso", "no"};
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    return std::nullopt;
}

std::optional<QDate> dateText(const QString &text)
{
    if (const auto d = kq::core::parseDate(text))
        return d;
    const QDate iso = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (iso.isValid())
        return iso;
    return std::nullopt;
}

QString isoDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The conversions below set `out` and return true, or return false with
// the reason in `why`.

// A text kept in a field that is not a text field: a date, a Yes/No or a
// number written out.
bool convertText(const QString &text, Kind kind, WriteValue &out, QString &why)
{
    if (kind == Kind::Text) {
        out.setText(text);
        return true;
    }
    if (text.trimmed().isEmpty() && kind != Kind::Boolean)
        return true;
    if (kind == Kind::Date) {
        if (const auto d = dateText(text)) {
            out.setText(isoDate(*d));
            return true;
        }
        why = QStringLiteral("o texto \"%1\" não é uma data").arg(text);
        return false;
    }
    if (kind == Kind::Boolean) {
        if (const auto b = yesNo(text)) {
            out.setInteger(*b ? 1 : 0);
            return true;
        }
        why = QStringLiteral("o texto \"%1\" não é Sim nem Não").arg(text);
        return false;
    }
    // A number kept as text: the regional form or the plain one a database wrote.
    const auto n = kq::core::parseNumber(text, kq::core::NumberForm::RegionalOrPlain);
    if (!n) {
        why = QStringLiteral("o texto \"%1\" não é um número").arg(text);
        return false;
    }
    if (kind == Kind::Real) {
        out.setReal(*n);
        return true;
    }
    if (const auto i = wholeNumber(*n)) {
        out.setInteger(*i);
        return true;
    }
    why = QStringLiteral("o valor %1 não é um número inteiro").arg(text);
    return false;
}

// A stored date and time (days since 1899-12-30).
bool convertDateTime(double stored, Kind kind, WriteValue &out, QString &why)
{
    const QDateTime when = jetDateTime(stored);
    if (!when.isValid()) {
        why = QStringLiteral("a data guardada (%1) não é uma data válida")
                  .arg(QString::number(stored, 'g', 17));
        return false;
    }
    if (kind == Kind::Date) {
        out.setText(isoDate(when.date()));
        return true;
    }
    if (kind == Kind::Text) {
        out.setText(kq::core::formatDate(when.date()));
        return true;
    }
    why = QStringLiteral("a data %1 não cabe num campo que não é de data")
              .arg(kq::core::formatDate(when.date()));
    return false;
}

// A whole number of the field's kind, exact when the stored value is.
bool convertInteger(bool exact, qint64 asInteger, double asReal, WriteValue &out, QString &why)
{
    if (exact) {
        out.setInteger(asInteger);
        return true;
    }
    if (const auto i = wholeNumber(asReal)) {
        out.setInteger(*i);
        return true;
    }
    why = QStringLiteral("o valor %1 não é um número inteiro").arg(kq::core::formatPlain(asReal));
    return false;
}

// A stored Yes/No, whole number, Currency or floating-point number.
bool convertNumber(const SourceValue &v, Kind kind, WriteValue &out, QString &why)
{
    using T = SourceValue::Type;
    const bool exactInteger
        = v.type != T::Real && (v.type != T::Currency || v.integer % 10000 == 0);
    const qint64 asInteger = v.type == T::Currency ? v.integer / 10000 : v.integer;
    const double asReal = v.type == T::Real       ? v.real
                          : v.type == T::Currency ? currencyValue(v.integer)
                                                  : double(v.integer);
    switch (kind) {
    case Kind::Boolean:
        out.setInteger(asReal != 0 ? 1 : 0);
        return true;
    case Kind::Real:
        out.setReal(asReal);
        return true;
    case Kind::Integer:
        return convertInteger(exactInteger, asInteger, asReal, out, why);
    case Kind::Text:
        out.setText(exactInteger ? QString::number(asInteger) : kq::core::formatPlain(asReal));
        return true;
    case Kind::Date:
        why = QStringLiteral("um número não é uma data");
        return false;
    }
    return false;
}

// Converts one stored value to the program's storage of a field.
bool convert(const SourceValue &v, Kind kind, WriteValue &out, QString &why)
{
    using T = SourceValue::Type;
    out.setNull();
    switch (v.type) {
    case T::Null:
        return true;
    case T::Binary:
        why = QStringLiteral("o campo guarda dados binários, que não são importados");
        return false;
    case T::Text:
        return convertText(v.text, kind, out, why);
    case T::DateTime:
        return convertDateTime(v.real, kind, out, why);
    case T::Boolean:
    case T::Integer:
    case T::Currency:
    case T::Real:
        return convertNumber(v, kind, out, why);
    }
    return false;
}

// Where a failure happened, for the message.
struct Place
{
    QString file;
    QString table;
    qint64 row = 0;
};

[[noreturn]] void fail(const Place &at, const QString &field, const QString &why)
{
    QString where = QStringLiteral("tabela %1").arg(at.table);
    if (at.row > 0)
        where += QStringLiteral(", registro %1").arg(at.row);
    if (!field.isEmpty())
        where += QStringLiteral(", campo %1").arg(field);
    throw ImportError(QStringLiteral("Não foi possível importar o arquivo %1 (%2): %3.")
                          .arg(at.file, where, why));
}

// Why the new database refused a row, in the program's words.
QString refusal(const kq::data::WriteRefusal &r, const QList<Plan> &plans, const WriteValue *values)
{
    using K = kq::data::WriteRefusal::Kind;
    switch (r.kind) {
    case K::Key: {
        QStringList parts;
        for (int i = 0; i < plans.size(); ++i)
            if (plans[i].column.primaryKey)
                parts << QStringLiteral("%1 = %2").arg(plans[i].column.name, shown(values[i]));
        return QStringLiteral("chave repetida (%1): outro registro já tem essa chave")
            .arg(parts.join(QStringLiteral("; ")));
    }
    case K::NotNull:
        return QStringLiteral("campo obrigatório vazio (%1)")
            .arg(r.text.section(QLatin1Char('.'), -1));
    case K::Check:
        return QStringLiteral("valor não aceito pela regra \"%1\"")
            .arg(r.text.section(QStringLiteral(": "), 1));
    case K::Trigger:
        return r.text;
    case K::Other:
        break;
    }
    return QStringLiteral("o banco novo recusou o registro (%1)").arg(r.text);
}

// Converts the fields of one row that the new table takes, into `out`.
void convertRow(const SourceRow &row, const QList<Plan> &plans, const ImportOptions &options,
                const Place &at, WriteValue *out)
{
    QString why;
    for (int i = 0; i < plans.size(); ++i) {
        const Plan &p = plans[i];
        WriteValue &v = out[i];
        if (!convert(row[p.source], p.column.kind, v, why))
            fail(at, p.column.name,
                 p.column.password ? QStringLiteral("a senha guardada não pôde ser lida") : why);
        if (v.type == WriteValue::Type::Null && p.column.whenNull)
            v = *p.column.whenNull;
        if (p.column.password && v.type == WriteValue::Type::Text) {
            if (!options.hashPassword)
                fail(at, p.column.name, QStringLiteral("as senhas não podem ser gravadas"));
            v.setText(options.hashPassword(QString::fromUtf8(v.text)));
        }
    }
}

// Rows converted and waiting to be written.
struct RowBatch
{
    qint64 firstRow = 0; // the number of its first row in the old table
    int rows = 0;
    std::vector<WriteValue> values; // row after row, one value per field written
};

constexpr int kBatchRows = 1024;

// The hand-over of batches from the reading thread to the writing one, a few
// batches ahead at most. Either side may stop the other.
class RowQueue
{
public:
    // Reader: waits for room; false when the writer has stopped.
    bool push(RowBatch &&batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || m_batches.size() < kDepth; });
        if (m_stopped)
            return false;
        if (batch.rows > 0)
            m_batches.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    // Reader: no more batches; with the failure that ended the reading.
    void finish(std::exception_ptr failure = nullptr)
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_failure = failure;
        m_changed.notify_all();
    }
    // Writer: the next batch; false once the reader has finished and every
    // batch was taken.
    bool pop(RowBatch &batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_finished || !m_batches.empty(); });
        if (m_batches.empty())
            return false;
        batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return true;
    }
    // Writer: throws the failure that ended the reading, if any.
    void rethrow()
    {
        const std::lock_guard lock(m_mutex);
        if (m_failure)
            std::rethrow_exception(m_failure);
    }
    // Writer: stops taking batches; the reader ends at its next push.
    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    static constexpr size_t kDepth = 4;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RowBatch> m_batches;
    bool m_finished = false;
    bool m_stopped = false;
    std::exception_ptr m_failure;
};

qint64 copyTable(kq::data::ImportWriter &writer, const TargetTable &target, SourceTable &source,
                 const Place &table, const ImportOptions &options, ImportProgress &progress,
                 DatabaseReport &report)
{
    const QStringList sourceColumns = source.columns();
    QHash<QString, int> byName;
    for (int i = 0; i < sourceColumns.size(); ++i)
        byName.insert(key(sourceColumns[i]), i);

    QList<Plan> plans;
    QStringList names;
    QList<bool> used(sourceColumns.size(), false);
    for (const TargetColumn &c : target.columns) {
        const int index = byName.value(key(c.name), -1);
        if (index < 0) {
            report.missingColumns << target.name + QLatin1Char('.') + c.name;
            continue;
        }
        used[index] = true;
        plans.append({c, index});
        names << c.name;
    }
    for (int i = 0; i < sourceColumns.size(); ++i)
        if (!used[i])
            report.extraColumns << target.name + QLatin1Char('.') + sourceColumns[i];

    newDatabase([&] { writer.prepareInsert(target.name, names); });
    const int fields = int(plans.size());
    const bool takesEmptyRows = target.takesEmptyRows();
    RowQueue queue;
    // This thread writes; another reads and converts the rows meanwhile.
    std::thread reader([&] {
        RowBatch batch;
        try {
            SourceRow row;
            Place at = table;
            batch.firstRow = 1;
            batch.values.reserve(size_t(kBatchRows) * size_t(fields));
            while (source.next(row)) {
                ++at.row;
                if (row.size() != sourceColumns.size())
                    fail(at, QString(), QStringLiteral("o registro não pôde ser lido por inteiro"));
                if (!takesEmptyRows && isEmptyRow(row)) {
                    // Damage, left out: the count tells it. A batch holds
                    // consecutive rows, for the numbers its messages give.
                    if (batch.rows > 0 && !queue.push(std::move(batch)))
                        return;
                    batch = RowBatch();
                    batch.firstRow = at.row + 1;
                    batch.values.reserve(size_t(kBatchRows) * size_t(fields));
                    continue;
                }
                batch.values.resize(size_t(batch.rows + 1) * size_t(fields));
                // data(): a table that takes none of the old fields has no values.
                convertRow(row, plans, options, at,
                           batch.values.data() + size_t(batch.rows) * size_t(fields));
                if (++batch.rows == kBatchRows) {
                    if (!queue.push(std::move(batch)))
                        return;
                    batch = RowBatch();
                    batch.firstRow = at.row + 1;
                    batch.values.reserve(size_t(kBatchRows) * size_t(fields));
                }
            }
            queue.push(std::move(batch));
            queue.finish();
        } catch (...) {
            // The rows before the failing one are written first, as they come.
            queue.push(std::move(batch));
            queue.finish(std::current_exception());
        }
    });
    const auto stopReading = qScopeGuard([&] {
        queue.stop();
        reader.join();
    });
    RowBatch batch;
    qint64 written = 0;
    while (queue.pop(batch)) {
        for (int r = 0; r < batch.rows; ++r) {
            progress.row();
            const WriteValue *values = batch.values.data() + size_t(r) * size_t(fields);
            if (!writer.insert(values))
                fail({table.file, table.table, batch.firstRow + r}, QString(),
                     refusal(writer.refusal(), plans, values));
        }
        written += batch.rows;
    }
    queue.rethrow();
    return written;
}

void fillDatabase(kq::data::ImportWriter &writer, SourceDatabase &source,
                  const ImportOptions &options, ImportProgress &progress, DatabaseReport &report)
{
    newDatabase([&] { writer.begin(); });
    QHash<QString, QString> sourceTables;
    const QStringList sourceNames = source.tableNames();
    for (const QString &name : sourceNames)
        sourceTables.insert(key(name), name);
    QSet<QString> matched;
    for (const TargetTable &target : targetTables(writer)) {
        const QString name = sourceTables.value(key(target.name));
        if (name.isEmpty()) {
            report.missingTables << target.name;
            continue;
        }
        matched.insert(key(name));
        const Place at{source.fileName(), target.name, 0};
        std::unique_ptr<SourceTable> table = source.table(name);
        const qint64 rows = copyTable(writer, target, *table, at, options, progress, report);
        report.tables.append({target.name, rows, table->rowCount()});
    }
    for (const QString &name : sourceNames)
        if (!matched.contains(key(name)))
            report.extraTables << name;
    progress.report();
    newDatabase([&] { writer.finish(); });
}

} // namespace

bool isEmptyRow(const SourceRow &row)
{
    using T = SourceValue::Type;
    return std::all_of(row.begin(), row.end(), [](const SourceValue &v) {
        return v.type == T::Null || (v.type == T::Boolean && v.integer == 0)
               || (v.type == T::Text && v.text.isEmpty());
    });
}

ImportProgress::ImportProgress(ProgressCallback progress)
    : m_progress(std::move(progress))
{}

void ImportProgress::start(const QString &label, qint64 totalRows)
{
    m_label = label;
    m_total = totalRows;
    m_done = 0;
}

void ImportProgress::report()
{
    if (m_progress && !m_progress(m_label, m_done, m_total))
        throw ImportCancelled();
}

DatabaseReport importDatabase(SourceDatabase &source, const QString &fileName, const QString &path,
                              const ImportOptions &options, ImportProgress &progress)
{
    DatabaseReport report;
    report.fileName = fileName;
    std::optional<kq::data::ImportWriter> writer;
    try {
        writer.emplace(path, fileName);
    } catch (const kq::data::DataError &e) {
        throw ImportError(
            QStringLiteral("Não foi possível criar o banco novo: %1").arg(e.description()));
    }
    try {
        fillDatabase(*writer, source, options, progress, report);
    } catch (...) {
        writer.reset();
        QFile::remove(path);
        throw;
    }
    if (!writer->close()) {
        QFile::remove(path);
        throw ImportError(QStringLiteral("Não foi possível fechar o banco novo %1.").arg(path));
    }
    return report;
}

QStringList programTables(const QString &fileName)
{
    const kq::data::ImportWriter writer(QStringLiteral(":memory:"), fileName);
    QStringList names;
    for (const TargetTable &t : targetTables(writer))
        names << t.name;
    return names;
}

QStringList matchedTables(const SourceDatabase &source, const QString &fileName)
{
    QSet<QString> targets;
    for (const QString &name : programTables(fileName))
        targets.insert(key(name));
    QStringList matched;
    for (const QString &name : source.tableNames())
        if (targets.contains(key(name)))
            matched << name;
    return matched;
}

qint64 rowsToImport(SourceDatabase &source, const QString &fileName)
{
    qint64 rows = 0;
    for (const QString &name : matchedTables(source, fileName))
        rows += source.table(name)->rowCount();
    return rows;
}

} // namespace kq::import
