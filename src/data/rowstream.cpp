#include "data/rowstream.h"

#include "data/connection_p.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/integrity_p.h"
#include "data/journal_p.h"
#include "data/pgserver_p.h"

#include <sqlite3.h>

namespace kq::data {

namespace {

const QString kSource = QStringLiteral("kq_data");

// SQLite counts the memory it holds under one lock that every allocation of
// every connection takes (this build of the library has no allocator per
// connection), so readers on several threads would take turns at it for most
// of their work. Nothing reads that count. The library accepts this only
// before it starts, hence at load time.
[[maybe_unused]] const bool g_uncountedMemory
    = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// Openings of a set of snapshot readers before writes are taken to go on.
constexpr int kSnapshotTries = 5;
// A snapshot reader's own page cache. It maps no part of the file: each
// mapping would count the file's pages once more in the program's memory.
constexpr char kReaderPragmas[] = "PRAGMA cache_size=-4096;PRAGMA temp_store=MEMORY;";

// A failure of the file is told as the data layer tells it; a fault of the
// statement keeps SQLite's text.
DataError sqliteFailure(sqlite3 *db, int rc)
{
    const int code = sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db) : rc;
    const DataError e = internal::failure(db, code, internal::lastError(db), kSource);
    if (isStorageFailure(e.number()))
        return e;
    const QString why = internal::lastError(db);
    return DataError(ErrorNumber::SqlFailed, why.isEmpty() ? QStringLiteral("comando vazio") : why,
                     kSource, e.detail());
}

class SqliteRows : public RowStream
{
public:
    SqliteRows(sqlite3 *db, const QString &sql, const QVariantList &values)
        : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK || !m_stmt)
            fail(rc);
        // Rows are only read: a statement that would write is not run.
        if (!sqlite3_stmt_readonly(m_stmt)) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw readingWouldWrite(kSource);
        }
        const int n = sqlite3_column_count(m_stmt);
        for (int i = 0; i < n; ++i)
            m_names << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
        if (!bindValues(m_stmt, values))
            fail(SQLITE_RANGE);
        // The first step runs the query, so its failures show here.
        m_rc = sqlite3_step(m_stmt);
        if (m_rc != SQLITE_ROW && m_rc != SQLITE_DONE)
            fail(m_rc);
    }
    ~SqliteRows() override { sqlite3_finalize(m_stmt); }

    QStringList fieldNames() const override { return m_names; }

    bool next() override
    {
        if (!m_stmt)
            return false;
        if (!m_first)
            m_rc = sqlite3_step(m_stmt);
        m_first = false;
        if (m_rc == SQLITE_ROW)
            return true;
        if (m_rc != SQLITE_DONE)
            fail(m_rc);
        // The statement goes as soon as the rows are read: no lock is held.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return false;
    }

    Type type(int column) const override
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return Type::Integer;
        case SQLITE_FLOAT:
            return Type::Real;
        case SQLITE_TEXT:
            return Type::Text;
        case SQLITE_BLOB:
            return Type::Blob;
        default:
            return Type::Null;
        }
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    double real(int column) const override { return sqlite3_column_double(m_stmt, column); }
    QByteArrayView bytes(int column) const override
    {
        const void *p = sqlite3_column_type(m_stmt, column) == SQLITE_BLOB
                            ? sqlite3_column_blob(m_stmt, column)
                            : static_cast<const void *>(sqlite3_column_text(m_stmt, column));
        return QByteArrayView(static_cast<const char *>(p), sqlite3_column_bytes(m_stmt, column));
    }
    Cell cell(int column) const override { return sqliteCell(column); }
    void cells(const int *columns, int count, Cell *out) const override
    {
        for (int i = 0; i < count; ++i)
            out[i] = sqliteCell(columns[i]);
    }

private:
    Cell sqliteCell(int column) const
    {
        Cell c;
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            c.type = Type::Integer;
            c.integer = sqlite3_column_int64(m_stmt, column);
            break;
        case SQLITE_FLOAT:
            c.type = Type::Real;
            c.real = sqlite3_column_double(m_stmt, column);
            break;
        case SQLITE_TEXT: {
            c.type = Type::Text;
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
            c.bytes = QByteArrayView(p, sqlite3_column_bytes(m_stmt, column));
            break;
        }
        case SQLITE_BLOB: {
            c.type = Type::Blob;
            const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
            c.bytes = QByteArrayView(p, sqlite3_column_bytes(m_stmt, column));
            break;
        }
        default:
            break;
        }
        return c;
    }

    [[noreturn]] void fail(int rc)
    {
        const DataError e = sqliteFailure(m_db, rc);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw e;
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_DONE;
    bool m_first = true;
    QStringList m_names;
};

} // namespace

QVariant RowStream::Cell::value() const
{
    switch (type) {
    case Type::Integer:
        return QVariant(qlonglong(integer));
    case Type::Real:
        return QVariant(real);
    case Type::Text:
        return QVariant(QString::fromUtf8(bytes.data(), bytes.size()));
    case Type::Blob:
        return QVariant(QByteArray(bytes.data(), bytes.size()));
    case Type::Null:
        break;
    }
    return QVariant();
}

QVariant RowStream::value(int column) const
{
    return cell(column).value();
}

RowStream::Cell RowStream::cell(int column) const
{
    Cell c;
    c.type = type(column);
    switch (c.type) {
    case Type::Integer:
        c.integer = integer(column);
        break;
    case Type::Real:
        c.real = real(column);
        break;
    case Type::Text:
    case Type::Blob:
        c.bytes = bytes(column);
        break;
    case Type::Null:
        break;
    }
    return c;
}

void RowStream::cells(const int *columns, int count, Cell *out) const
{
    for (int i = 0; i < count; ++i)
        out[i] = cell(columns[i]);
}

namespace {

// Runs statements without rows; throws DataError.
void run(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw internal::failure(db, kSource);
}

// A connection of its own, read only, to the file the database's own
// connection `main` reads, with the collation and functions registered.
sqlite3 *openReader(sqlite3 *main)
{
    int flags = 0;
    const QByteArray name
        = internal::openName(QString::fromUtf8(sqlite3_db_filename(main, "main")), &flags);
    flags = (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    try {
        if (rc != SQLITE_OK)
            throw internal::failure(db, rc, internal::lastError(db), kSource);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, internal::busyTimeout());
        internal::registerExtensions(db);
        run(db, kReaderPragmas);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

// Changes whenever another connection commits a write to the file.
qint64 dataVersion(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    qint64 version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (version < 0)
        throw internal::failure(db, kSource);
    return version;
}

} // namespace

std::unique_ptr<SnapshotReaders> SnapshotReaders::open(const QString &path, int count)
{
    if (dialectOf(path) != Dialect::Sqlite)
        return nullptr;
    sqlite3 *main = internal::handle(path);
    // Inside a transaction, the rows it wrote are seen on its connection alone.
    if (!sqlite3_get_autocommit(main))
        return nullptr;
    if (count == 1) {
        // One transaction is one state by itself.
        std::unique_ptr<SnapshotReaders> readers(new SnapshotReaders);
        readers->m_connections.push_back(openReader(main));
        run(readers->m_connections.back(), "BEGIN;SELECT count(*) FROM sqlite_master;");
        return readers;
    }
    // A connection outside any transaction notes the commits made while the
    // readers start theirs; with none, they all read one state.
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> watch(openReader(main), sqlite3_close_v2);
    for (int attempt = 0; attempt < kSnapshotTries; ++attempt) {
        std::unique_ptr<SnapshotReaders> readers(new SnapshotReaders);
        const qint64 before = dataVersion(watch.get());
        for (int i = 0; i < count; ++i) {
            readers->m_connections.push_back(openReader(main));
            run(readers->m_connections.back(), "BEGIN;SELECT count(*) FROM sqlite_master;");
        }
        if (dataVersion(watch.get()) == before)
            return readers;
    }
    return nullptr;
}

SnapshotReaders::~SnapshotReaders()
{
    for (sqlite3 *db : m_connections)
        sqlite3_close_v2(db);
}

std::unique_ptr<RowStream> SnapshotReaders::rows(int i, const QString &sql,
                                                 const QVariantList &values) const
{
    return std::make_unique<SqliteRows>(m_connections[size_t(i)], sql, values);
}

void SnapshotReaders::release(int i)
{
    sqlite3_exec(m_connections[size_t(i)], "COMMIT", nullptr, nullptr, nullptr);
}

void SnapshotReaders::interrupt() const
{
    for (sqlite3 *db : m_connections)
        sqlite3_interrupt(db);
}

std::unique_ptr<RowStream> RowStream::open(const QString &path, const QString &sql,
                                           const QVariantList &values)
{
    if (dialectOf(path) == Dialect::Postgres)
        return internal::openServerRows(path, sql, values);
    return std::make_unique<SqliteRows>(internal::handle(path), sql, values);
}

} // namespace kq::data
