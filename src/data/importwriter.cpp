#include "data/importwriter.h"

#include "data/dataerror.h"
#include "data/datafolder.h"

#include <sqlite3.h>

namespace kq::data {

namespace {

const QString kSource = QStringLiteral("kq_data");

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))
           + QLatin1Char('"');
}

[[noreturn]] void fail(sqlite3 *db)
{
    throw DataError(ErrorNumber::SqlFailed, QString::fromUtf8(sqlite3_errmsg(db)), kSource);
}

// A statement that finalises itself.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            fail(db);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt *get() const { return m_stmt; }
    bool step() const { return sqlite3_step(m_stmt) == SQLITE_ROW; }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

private:
    sqlite3_stmt *m_stmt = nullptr;
};

WriteValue columnValue(sqlite3_stmt *st, int i)
{
    WriteValue v;
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        v.setInteger(sqlite3_column_int64(st, i));
        break;
    case SQLITE_FLOAT:
        v.setReal(sqlite3_column_double(st, i));
        break;
    case SQLITE_NULL:
        break;
    default:
        v.type = WriteValue::Type::Text;
        v.text = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                            sqlite3_column_bytes(st, i));
    }
    return v;
}

QString columnText(sqlite3_stmt *st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                             sqlite3_column_bytes(st, i));
}

// The default of a NOT NULL field, as SQL text ('' or 0): its value.
std::optional<WriteValue> defaultValue(sqlite3 *db, const WriteValue &sql)
{
    Statement value(db, QStringLiteral("SELECT ") + QString::fromUtf8(sql.text));
    if (value.step())
        return columnValue(value.get(), 0);
    return std::nullopt;
}

QList<NewColumn> columnsOf(sqlite3 *db, const QString &table)
{
    QList<NewColumn> columns;
    Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (info.step()) {
        NewColumn c;
        c.name = columnText(info.get(), 1);
        c.declaredType = columnText(info.get(), 2);
        c.primaryKey = sqlite3_column_int(info.get(), 5) > 0;
        const bool notNull = sqlite3_column_int(info.get(), 3) != 0;
        const WriteValue dflt = columnValue(info.get(), 4);
        if (notNull && dflt.type == WriteValue::Type::Text)
            c.whenNull = defaultValue(db, dflt);
        columns.append(c);
    }
    return columns;
}

void bind(sqlite3_stmt *st, int i, const WriteValue &v)
{
    switch (v.type) {
    case WriteValue::Type::Null:
        sqlite3_bind_null(st, i);
        break;
    case WriteValue::Type::Integer:
        sqlite3_bind_int64(st, i, v.integer);
        break;
    case WriteValue::Type::Real:
        sqlite3_bind_double(st, i, v.real);
        break;
    case WriteValue::Type::Text:
        sqlite3_bind_text(st, i, v.text.constData(), int(v.text.size()), SQLITE_STATIC);
        break;
    }
}

// Why the last step was refused, read before the statement is reset.
WriteRefusal refusalOf(sqlite3 *db)
{
    WriteRefusal r;
    r.text = QString::fromUtf8(sqlite3_errmsg(db));
    switch (sqlite3_extended_errcode(db)) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        r.kind = WriteRefusal::Kind::Key;
        break;
    case SQLITE_CONSTRAINT_NOTNULL:
        r.kind = WriteRefusal::Kind::NotNull;
        break;
    case SQLITE_CONSTRAINT_CHECK:
        r.kind = WriteRefusal::Kind::Check;
        break;
    case SQLITE_CONSTRAINT_TRIGGER:
        r.kind = WriteRefusal::Kind::Trigger;
        break;
    default:
        break;
    }
    return r;
}

} // namespace

ImportWriter::ImportWriter(const QString &path, const QString &fileName)
    : m_db(createEmptyDatabase(path, fileName))
{}

ImportWriter::~ImportWriter()
{
    finalizeInsert();
    sqlite3_close(m_db);
}

QList<NewTable> ImportWriter::tables() const
{
    QList<NewTable> tables;
    {
        Statement names(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                             "AND name NOT LIKE 'sqlite%' ORDER BY rowid"));
        while (names.step())
            tables.append({columnText(names.get(), 0), {}});
    }
    for (NewTable &table : tables)
        table.columns = columnsOf(m_db, table.name);
    return tables;
}

void ImportWriter::exec(const QString &sql) const
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw DataError(ErrorNumber::SqlFailed, text, kSource);
    }
}

void ImportWriter::begin()
{
    exec(QStringLiteral("PRAGMA synchronous=NORMAL; PRAGMA journal_mode=MEMORY; "
                        "PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY; BEGIN;"));
    QStringList names;
    {
        Statement list(m_db, QStringLiteral("SELECT name, sql FROM sqlite_master "
                                            "WHERE type = 'index' AND sql IS NOT NULL"));
        while (list.step()) {
            names << columnText(list.get(), 0);
            m_indexes << columnText(list.get(), 1);
        }
    }
    for (const QString &name : std::as_const(names))
        exec(QStringLiteral("DROP INDEX %1").arg(quoted(name)));
}

void ImportWriter::prepareInsert(const QString &table, const QStringList &columns)
{
    finalizeInsert();
    QStringList names;
    for (const QString &c : columns)
        names << quoted(c);
    const QString sql
        = columns.isEmpty()
              ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))
              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoted(table), names.join(QLatin1Char(',')),
                         QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &m_insert, nullptr) != SQLITE_OK)
        fail(m_db);
    m_fields = int(columns.size());
}

bool ImportWriter::insert(const WriteValue *values)
{
    for (int i = 0; i < m_fields; ++i)
        bind(m_insert, i + 1, values[i]);
    const bool written = sqlite3_step(m_insert) == SQLITE_DONE;
    if (!written)
        m_refusal = refusalOf(m_db);
    sqlite3_reset(m_insert);
    return written;
}

void ImportWriter::finish()
{
    finalizeInsert();
    for (const QString &sql : std::as_const(m_indexes))
        exec(sql);
    exec(QStringLiteral("COMMIT; PRAGMA journal_mode=DELETE;"));
}

bool ImportWriter::close()
{
    finalizeInsert();
    const bool closed = sqlite3_close(m_db) == SQLITE_OK;
    m_db = nullptr;
    return closed;
}

void ImportWriter::finalizeInsert()
{
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
}

} // namespace kq::data
