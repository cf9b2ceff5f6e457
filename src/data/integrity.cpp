#include "data/integrity.h"

#include "data/connection_p.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "data/integrity_p.h"
#include "data/officefiles.h"
#include "data/journal_p.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include <sqlite3.h>

namespace kq::data {

namespace {

std::atomic<int> g_waitAtOpen{300};
std::atomic<bool> g_readOnlyForTests{false};
std::atomic<qint64> g_freeSpaceForTests{-1};

// The bytes free on the disk of `folder` for this user; -1 when unknown.
qint64 freeSpace(const QString &folder)
{
    if (g_freeSpaceForTests.load() >= 0)
        return g_freeSpaceForTests.load();
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

// The largest file (with its WAL) whose check ends within the wait at
// opening; a larger one opens at once.
constexpr qint64 kCheckedWithinWait = qint64(16) << 20;

int stopWhenAsked(void *stop)
{
    return static_cast<const std::atomic<bool> *>(stop)->load() ? 1 : 0;
}

// The rows of a query as text, one a line; the SQLite result code.
int readLines(sqlite3 *db, const QByteArray &sql, QStringList *lines)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            *lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// One 64-bit word mixed into a hash.
inline quint64 mixWord(quint64 h, quint64 word)
{
    h ^= word;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// Bytes mixed into a hash eight at a time, their length first.
quint64 mixBytes(quint64 h, const void *data, size_t size)
{
    const auto *p = static_cast<const unsigned char *>(data);
    h = mixWord(h, size);
    for (; size >= 8; size -= 8, p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = mixWord(h, word);
    }
    quint64 tail = 0;
    std::memcpy(&tail, p, size);
    return mixWord(h, tail);
}

// The last step of a row's hash, so that sums of rows differ in every bit.
quint64 finishHash(quint64 h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// kq_rowsum(v1, v2, ...): the sum (wrapping) of a hash of each row's values,
// the same for two sets of rows whatever their order.
void rowSumStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *sum = static_cast<quint64 *>(sqlite3_aggregate_context(ctx, sizeof(quint64)));
    if (!sum) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    quint64 h = 0;
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        h = mixWord(h, quint64(type));
        if (type == SQLITE_INTEGER) {
            h = mixWord(h, quint64(sqlite3_value_int64(argv[i])));
        } else if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(argv[i]);
            quint64 bits;
            std::memcpy(&bits, &d, 8);
            h = mixWord(h, bits);
        } else if (type != SQLITE_NULL) {
            const void *bytes
                = type == SQLITE_TEXT ? sqlite3_value_text(argv[i]) : sqlite3_value_blob(argv[i]);
            h = mixBytes(h, bytes, size_t(sqlite3_value_bytes(argv[i])));
        }
    }
    *sum += finishHash(h);
}

void rowSumFinal(sqlite3_context *ctx)
{
    const auto *sum = static_cast<quint64 *>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_int64(ctx, sum ? sqlite3_int64(*sum) : 0);
}

// The condition of a partial index (empty for a whole one), from its CREATE.
QString partialCondition(const QString &createSql)
{
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const qsizetype at = createSql.indexOf(where);
    return at < 0 ? QString() : createSql.mid(at + 5).trimmed();
}

struct IndexShape
{
    QString name;
    QString table;
    QStringList columns; // quoted, rowid last
    QString condition;
};

// The indexes of the file that name only columns (every one of the
// program's).
QList<IndexShape> indexShapes(sqlite3 *db)
{
    QList<IndexShape> shapes;
    QStringList rows;
    readLines(db,
              "SELECT m.name || char(9) || m.tbl_name || char(9) || coalesce(m.sql, '') "
              "FROM sqlite_master m WHERE m.type = 'index' ORDER BY m.tbl_name, m.name",
              &rows);
    for (const QString &row : std::as_const(rows)) {
        const QStringList parts = row.split(QLatin1Char('\t'));
        IndexShape shape{parts.value(0), parts.value(1), {}, partialCondition(parts.value(2))};
        QStringList columns;
        readLines(db,
                  "SELECT coalesce(name, '') FROM pragma_index_info("
                      + internal::quoteName(shape.name).toUtf8() + ")",
                  &columns);
        if (columns.isEmpty() || columns.contains(QString()))
            continue; // an index on an expression
        for (const QString &c : std::as_const(columns))
            shape.columns << internal::quoteName(c);
        shape.columns << QStringLiteral("rowid");
        shapes << shape;
    }
    return shapes;
}

// The numbers of one row; false when the query failed.
bool readNumbers(sqlite3 *db, const QString &sql, QList<qint64> *numbers, int *rc)
{
    sqlite3_stmt *st = nullptr;
    *rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    if (*rc == SQLITE_OK)
        *rc = sqlite3_step(st);
    const bool ok = *rc == SQLITE_ROW;
    if (ok) {
        numbers->clear();
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            numbers->append(sqlite3_column_int64(st, i));
        *rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return ok;
}

// True when the statement compiles (a table without rowid, or a condition
// of another form, does not).
bool compiles(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

// The count and the hash sum of an index's entries, as an aggregate of a
// statement over its table.
QString indexSums(const IndexShape &index)
{
    const QString filter = index.condition.isEmpty()
                               ? QString()
                               : QStringLiteral(" FILTER (WHERE %1)").arg(index.condition);
    return QStringLiteral("count(*)%1, kq_rowsum(%2)%1")
        .arg(filter, index.columns.join(QLatin1Char(',')));
}

// The same read through the index itself.
QString indexStatement(const IndexShape &index)
{
    const QString filter
        = index.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + index.condition;
    return QStringLiteral("SELECT count(*), kq_rowsum(%1) FROM %2 INDEXED BY %3%4")
        .arg(index.columns.join(QLatin1Char(',')), internal::quoteName(index.table),
             internal::quoteName(index.name), filter);
}

QString tableStatement(const QString &table, const QStringList &sums)
{
    return QStringLiteral("SELECT %1 FROM %2 NOT INDEXED")
        .arg(sums.join(QLatin1Char(',')), internal::quoteName(table));
}

qint64 dataVersion(sqlite3 *db)
{
    QList<qint64> version;
    int rc = SQLITE_OK;
    return readNumbers(db, QStringLiteral("PRAGMA data_version"), &version, &rc) ? version.value(0)
                                                                                 : -1;
}

// The indexes of one table against it: each index read whole, the table
// read once for all of them. Read again when another connection commits
// meanwhile; after three tries the table counts as sound.
int checkTable(sqlite3 *db, const QList<IndexShape> &indexes, QStringList *findings)
{
    QStringList sums;
    for (const IndexShape &index : indexes)
        sums << indexSums(index);
    const QString table = tableStatement(indexes.first().table, sums);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const qint64 version = dataVersion(db);
        QList<qint64> fromTable, fromIndex;
        int rc = SQLITE_OK;
        if (!readNumbers(db, table, &fromTable, &rc)) {
            *findings << internal::lastError(db);
            return rc;
        }
        QStringList differ;
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            if (!readNumbers(db, indexStatement(indexes.at(i)), &fromIndex, &rc)) {
                *findings << internal::lastError(db);
                return rc;
            }
            if (fromIndex != fromTable.mid(2 * i, 2))
                differ << QStringLiteral("índice %1 não confere com a tabela %2")
                              .arg(indexes.at(i).name, indexes.at(i).table);
        }
        if (dataVersion(db) == version) {
            *findings << differ;
            return SQLITE_OK;
        }
    }
    return SQLITE_OK;
}

// Every index against its table: the count and the sum of a hash of each
// entry's values (rowid included) read through the index, and the same of
// the table's rows. One finding a line per index that differs; the SQLite
// result code (SQLITE_CORRUPT when an index differs).
int checkIndexes(sqlite3 *db, QStringList *findings)
{
    if (sqlite3_create_function_v2(db, "kq_rowsum", -1, SQLITE_UTF8, nullptr, nullptr, rowSumStep,
                                   rowSumFinal, nullptr)
        != SQLITE_OK)
        return sqlite3_errcode(db);
    QMap<QString, QList<IndexShape>> byTable;
    for (const IndexShape &index : indexShapes(db)) {
        if (compiles(db, indexStatement(index))
            && compiles(db, tableStatement(index.table, {indexSums(index)})))
            byTable[index.table] << index;
    }
    for (const QList<IndexShape> &indexes : std::as_const(byTable)) {
        const int rc = checkTable(db, indexes, findings);
        if (rc != SQLITE_OK)
            return rc;
    }
    return findings->isEmpty() ? SQLITE_OK : SQLITE_CORRUPT;
}

// True when every finding is about an index alone: the rows are sound.
bool indexFindingsOnly(const QString &findings)
{
    static const QRegularExpression index(
        QStringLiteral("^(row \\d+ missing from index |wrong # of entries in index "
                       "|non-unique entry in index |índice \\S+ não confere com a tabela )"));
    const QStringList lines = findings.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return !lines.isEmpty() && std::all_of(lines.begin(), lines.end(), [](const QString &line) {
        return index.match(line).hasMatch();
    });
}

// What of the indexes' comparison a check does.
enum class IndexPass {
    Now,         // after the quick check
    WhenChanged, // after the quick check unless the file is as last found sound
    Alone,       // only the comparison (the quick check has passed)
};

// The state of a file as its last sound check found it: SQLite's change
// counter, the size and time of the file and of its WAL.
struct FileState
{
    qint64 counter = -1;
    qint64 size = -1;
    qint64 modified = -1;
    qint64 walSize = 0;
    qint64 walModified = 0;
    bool operator==(const FileState &) const = default;
};

QString soundStatePath(const QString &path)
{
    return path + QStringLiteral(".conferido");
}

// The change counter of the file, read through the connection's own open
// file under a read transaction; -1 when it cannot be read.
qint64 changeCounter(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    qint64 counter = -1;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK) {
        const int rc = sqlite3_step(st); // holds the read transaction until finalized
        sqlite3_file *file = nullptr;
        unsigned char bytes[4];
        if ((rc == SQLITE_ROW || rc == SQLITE_DONE)
            && sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK
            && file && file->pMethods && file->pMethods->xRead(file, bytes, 4, 24) == SQLITE_OK)
            counter = qint64(bytes[0]) << 24 | qint64(bytes[1]) << 16 | qint64(bytes[2]) << 8
                      | qint64(bytes[3]);
    }
    sqlite3_finalize(st);
    return counter;
}

std::optional<FileState> readState(sqlite3 *db, const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo wal(path + QStringLiteral("-wal"));
    FileState state;
    state.counter = changeCounter(db);
    state.size = file.size();
    state.modified = file.lastModified().toMSecsSinceEpoch();
    if (wal.exists() && wal.size() > 0) {
        state.walSize = wal.size();
        state.walModified = wal.lastModified().toMSecsSinceEpoch();
    }
    if (state.counter < 0 || !file.exists())
        return std::nullopt;
    return state;
}

std::optional<FileState> lastFoundSound(const QString &path)
{
    const QList<QByteArray> fields = readOfficeLine(soundStatePath(path), 200).trimmed().split(' ');
    qint64 numbers[5];
    if (fields.size() != 5)
        return std::nullopt;
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        numbers[i] = fields.at(i).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return FileState{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
}

// Kept beside the file; where it cannot be written, the next check compares
// the indexes again.
void recordSound(const QString &path, const FileState &state)
{
    OfficeSaveFile file(soundStatePath(path));
    if (!file.open())
        return;
    file.device()->write(QByteArray::number(state.counter) + ' ' + QByteArray::number(state.size)
                         + ' ' + QByteArray::number(state.modified) + ' '
                         + QByteArray::number(state.walSize) + ' '
                         + QByteArray::number(state.walModified) + '\n');
    file.commit();
}

// The comparison of the indexes with their tables, skipped (`left` set) when
// asked to and the file is as last found sound; a file found sound, and not
// changed meanwhile, is kept as such.
int indexesBeforeWrite(sqlite3 *db, const QString &path, IndexPass pass, bool *left,
                       QStringList *findings)
{
    const std::optional<FileState> before = readState(db, path);
    if (pass == IndexPass::WhenChanged && before && before == lastFoundSound(path)) {
        if (left)
            *left = true;
        return SQLITE_OK;
    }
    const int rc = checkIndexes(db, findings);
    if (rc == SQLITE_OK && before && readState(db, path) == before)
        recordSound(path, *before);
    return rc;
}

// Checks the file on a connection of its own. A file that could not be
// checked to its end because `stop` was set counts as sound; one another
// program held locked was not checked (InUse).
FileCheck runChecks(const QString &path, CheckDepth depth, std::atomic<bool> *stop = nullptr,
                    IndexPass pass = IndexPass::Now, bool *indexesLeft = nullptr)
{
    FileCheck result;
    sqlite3 *db = nullptr;
    int flags = 0;
    const QByteArray name = internal::openName(path, &flags);
    int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    QStringList lines;
    if (rc == SQLITE_OK) {
        const FileCheck header = internal::headerCheck(db);
        if (header.result != FileCheck::Result::Sound) {
            sqlite3_close(db);
            return header;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, internal::busyTimeout());
        if (stop)
            sqlite3_progress_handler(db, 1000, stopWhenAsked, stop);
        internal::registerExtensions(db);
        if (pass != IndexPass::Alone)
            rc = readLines(db,
                           depth == CheckDepth::Full ? "PRAGMA integrity_check(100)"
                                                     : "PRAGMA quick_check(100)",
                           &lines);
        if (rc != SQLITE_OK) {
            lines = {internal::lastError(db)};
        } else if (pass != IndexPass::Alone && lines != QStringList{QStringLiteral("ok")}) {
            rc = SQLITE_CORRUPT;
        } else {
            lines.clear();
            if (depth == CheckDepth::BeforeWrite)
                rc = indexesBeforeWrite(db, path, pass, indexesLeft, &lines);
        }
    } else if (db) {
        lines = {internal::lastError(db)};
    }
    sqlite3_close(db);
    const int primary = rc & 0xFF;
    if (rc == SQLITE_OK || primary == SQLITE_INTERRUPT)
        return result;
    result.code = rc;
    result.findings = lines.join(QLatin1Char('\n'));
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        result.result = FileCheck::Result::InUse;
        return result;
    }
    result.result = FileCheck::Result::Damaged;
    result.indexesOnly = primary == SQLITE_CORRUPT && indexFindingsOnly(result.findings);
    return result;
}

std::mutex g_indexMutex;
QStringList g_damagedIndexes;
std::function<void()> g_indexReceiver;

// Keeps a file whose indexes alone are damaged for the receiver, and calls
// it on the thread of the application object.
void reportDamagedIndexes(const QString &path)
{
    {
        std::lock_guard lock(g_indexMutex);
        if (g_damagedIndexes.contains(path))
            return;
        g_damagedIndexes << path;
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [] {
                std::function<void()> receiver;
                {
                    std::lock_guard lock(g_indexMutex);
                    receiver = g_indexReceiver;
                }
                if (receiver)
                    receiver();
            },
            Qt::QueuedConnection);
}

// One running or finished check, shared by its connection's authorizer and
// the thread that runs it.
struct Check
{
    QString path;
    std::mutex mutex;
    std::condition_variable ended;
    internal::CheckState state = internal::CheckState::Pending;
    std::atomic<bool> sound{false};
    // The file has its journal mode (set at the first write on the
    // connection's own thread).
    bool journalSet = false;
    FileCheck found;
    // The application's event loop has run since the quick check ended.
    bool eventLoopRan = false;
    std::atomic<bool> stop{false};
    std::thread thread;
};

std::mutex g_registryMutex;

std::unordered_map<sqlite3 *, std::shared_ptr<Check>> &checks()
{
    static std::unordered_map<sqlite3 *, std::shared_ptr<Check>> map;
    return map;
}

std::shared_ptr<Check> checkOf(sqlite3 *db)
{
    std::lock_guard lock(g_registryMutex);
    const auto it = checks().find(db);
    return it == checks().end() ? nullptr : it->second;
}

// Keeps what a check found (under the check's mutex).
void record(Check *check, const FileCheck &found)
{
    const bool sound = found.result == FileCheck::Result::Sound;
    if (found.indexesOnly)
        reportDamagedIndexes(check->path);
    check->found = found;
    check->state = sound                                      ? internal::CheckState::Sound
                   : found.result == FileCheck::Result::InUse ? internal::CheckState::InUse
                                                              : internal::CheckState::Damaged;
    check->sound.store(sound, std::memory_order_release);
}

bool isWrite(int action, const char *a1, const char *a2, const char *dbName)
{
    if (dbName && std::strcmp(dbName, "temp") == 0)
        return false;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return true;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return a1 && std::strcmp(a1, "BEGIN") == 0;
    case SQLITE_PRAGMA: {
        if (!a1 || !a2)
            return false;
        static const char *const writing[]
            = {"journal_mode",   "user_version",       "application_id",
               "schema_version", "incremental_vacuum", "wal_checkpoint",
               "auto_vacuum",    "page_size",          "optimize"};
        for (const char *p : writing) {
            if (sqlite3_stricmp(a1, p) == 0)
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Holds a write until the check of its file has ended; refuses it when the
// check found damage. Before the first write to a sound file, the file gets
// its journal mode: a session that only reads leaves the file as it was.
int authorize(void *data, int action, const char *a1, const char *a2, const char *dbName,
              const char *)
{
    auto *check = static_cast<Check *>(data);
    if (!isWrite(action, a1, a2, dbName))
        return SQLITE_OK;
    if (!check->sound.load(std::memory_order_acquire)) {
        std::unique_lock lock(check->mutex);
        check->ended.wait(lock, [&] { return check->state != internal::CheckState::Pending; });
        // A file another program held was not checked: checked again now,
        // and the write refused while it is still held.
        if (check->state == internal::CheckState::InUse)
            record(check, runChecks(check->path, CheckDepth::BeforeWrite, &check->stop));
        if (check->state != internal::CheckState::Sound)
            return SQLITE_DENY;
    }
    if (!check->journalSet)
        check->journalSet = internal::setJournalMode(check->path);
    return SQLITE_OK;
}

// What a check found, for the connection's writes.
void publish(Check *check, const FileCheck &found)
{
    {
        std::lock_guard lock(check->mutex);
        record(check, found);
    }
    check->ended.notify_all();
}

// Waits until the application's event loop next runs (at the start, once
// the first window shows); false when the check is stopped first, or there
// is no application.
bool waitForEventLoop(Check *check, const std::weak_ptr<Check> &self)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    QMetaObject::invokeMethod(
        app,
        [self] {
            if (const std::shared_ptr<Check> check = self.lock()) {
                {
                    std::lock_guard lock(check->mutex);
                    check->eventLoopRan = true;
                }
                check->ended.notify_all();
            }
        },
        Qt::QueuedConnection);
    std::unique_lock lock(check->mutex);
    check->ended.wait(lock, [&] { return check->eventLoopRan || check->stop.load(); });
    return !check->stop.load();
}

// Runs on a thread of its own; `check` lives until stopCheck has joined it.
// A file as last found sound gets its writes after the quick check, and its
// indexes compared once the first window shows.
void runCheck(Check *check, std::weak_ptr<Check> self)
{
    bool indexesLeft = false;
    const FileCheck found = runChecks(check->path, CheckDepth::BeforeWrite, &check->stop,
                                      IndexPass::WhenChanged, &indexesLeft);
    publish(check, found);
    if (found.result != FileCheck::Result::Sound || !indexesLeft || !waitForEventLoop(check, self))
        return;
    const FileCheck later
        = runChecks(check->path, CheckDepth::BeforeWrite, &check->stop, IndexPass::Alone);
    // Only damage found later stops the writes; a file another program held
    // meanwhile stays as the quick check found it.
    if (later.result == FileCheck::Result::Damaged)
        publish(check, later);
}

void stopAll()
{
    std::vector<sqlite3 *> handles;
    {
        std::lock_guard lock(g_registryMutex);
        for (const auto &entry : checks())
            handles.push_back(entry.first);
    }
    for (sqlite3 *db : handles)
        internal::stopCheck(db);
}

// Every check ends before the program does.
struct StopAtExit
{
    StopAtExit()
    {
        checks(); // made first, so that it is still there when this one goes
        if (QCoreApplication::instance())
            qAddPostRoutine(stopAll);
    }
    ~StopAtExit() { stopAll(); }
};

} // namespace

FileCheck checkDatabaseFile(const QString &path, CheckDepth depth)
{
    FileCheck result;
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) {
        result.result = FileCheck::Result::Missing;
        return result;
    }
    return runChecks(path, depth);
}

QString damageText(const FileCheck &check, const QString &path)
{
    return internal::damageError(check, path, QString()).description();
}

FolderCheck checkDataFolder(const QString &dir)
{
    FolderCheck folder;
    bool damaged = false;
    for (const QString &name : databaseFileNames()) {
        const QString path = dataFile(dir, name);
        const FileCheck file = checkDatabaseFile(path, CheckDepth::Full);
        switch (file.result) {
        case FileCheck::Result::Sound:
            folder.lines << name + QStringLiteral(": íntegro");
            continue;
        case FileCheck::Result::Missing:
            folder.lines << name + QStringLiteral(": não encontrado");
            damaged = true;
            break;
        case FileCheck::Result::NotADatabase:
            folder.lines << name
                                + QStringLiteral(": não é um banco de dados do sistema (SQLite 3)");
            damaged = true;
            break;
        case FileCheck::Result::Damaged:
            folder.lines << name
                                + ((file.code & 0xFF) == SQLITE_CANTOPEN
                                       ? QStringLiteral(": não pôde ser lido")
                                       : QStringLiteral(": DANIFICADO"));
            folder.lines << QStringLiteral("    ") + damageText(file, path);
            folder.details << QStringLiteral("%1: %2").arg(path, file.findings);
            damaged = true;
            break;
        case FileCheck::Result::InUse:
            folder.lines << name
                                + QStringLiteral(": em uso por outro programa, não foi verificado");
            folder.inUse = true;
            break;
        }
        folder.sound = false;
    }
    folder.inUse = folder.inUse && !damaged;
    if (folder.sound)
        folder.lines << QStringLiteral("Pasta de dados sem problemas: %1").arg(dir);
    else if (!folder.inUse)
        folder.lines << QStringLiteral("Problemas na pasta de dados: %1").arg(dir);
    else
        folder.lines << QStringLiteral("Pasta de dados não verificada por inteiro: feche o "
                                       "outro programa e verifique de novo: %1")
                            .arg(dir);
    return folder;
}

QStringList takeFilesWithDamagedIndexes()
{
    std::lock_guard lock(g_indexMutex);
    return std::exchange(g_damagedIndexes, {});
}

void setDamagedIndexReceiver(std::function<void()> receiver)
{
    std::lock_guard lock(g_indexMutex);
    g_indexReceiver = std::move(receiver);
}

QString rebuildIndexes(const QString &path)
{
    closeDatabase(path);
    const QString source = QStringLiteral("kq_data");
    const QString stamp
        = path + QStringLiteral(".copia-")
          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A name nothing holds, a link included: the copy never replaces a file.
    QString copy = stamp;
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy = stamp + QStringLiteral("-%1").arg(n);
    // Room for the copy first: the file's pages and those of its WAL.
    constexpr qint64 kMargin = 1024 * 1024;
    const qint64 needed = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    const qint64 free = freeSpace(QFileInfo(path).absolutePath());
    if (free >= 0 && free < needed + kMargin)
        throw DataError(ErrorNumber::DiskFull,
                        QStringLiteral("Não há espaço livre no disco para a cópia de segurança "
                                       "do arquivo \"%1\" (são precisos %2 MB). Nada foi "
                                       "alterado: libere espaço e tente de novo.")
                            .arg(path)
                            .arg((needed + kMargin + 1024 * 1024 - 1) / (1024 * 1024)),
                        source,
                        QStringLiteral("livres %1 bytes, precisos %2").arg(free).arg(needed));
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    bool copied = false;
    auto fail = [&](sqlite3 *db) {
        const DataError e = databaseError(sqlite3_extended_errcode(db), internal::lastError(db),
                                          db == to ? copy : path, source);
        sqlite3_close(from);
        sqlite3_close(to);
        if (!copied)
            internal::removeDatabaseFiles(copy);
        return e;
    };
    sqlite3_open_v2(QFile::encodeName(path).constData(), &from, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(from, internal::busyTimeout());
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &to,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr)
        != SQLITE_OK)
        throw fail(to);
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        throw fail(to);
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw fail((rc & 0xFF) == SQLITE_FULL || (rc & 0xFF) == SQLITE_READONLY
                           || (rc & 0xFF) == SQLITE_IOERR
                       ? to
                       : from);
    if (sqlite3_close(to) != SQLITE_OK)
        throw fail(to);
    to = nullptr;
    copied = true;
    sqlite3_extended_result_codes(from, 1);
    internal::registerExtensions(from);
    if (sqlite3_exec(from, "REINDEX", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw fail(from);
    sqlite3_close(from);
    const FileCheck again = runChecks(path, CheckDepth::BeforeWrite);
    if (again.result != FileCheck::Result::Sound)
        throw internal::damageError(again, path, source);
    return copy;
}

void setCheckWaitAtOpen(int milliseconds)
{
    g_waitAtOpen.store(milliseconds);
}

namespace internal {

int checkWaitAtOpen(const QString &path)
{
    const int wait = g_waitAtOpen.load();
    if (wait < 0)
        return wait;
    const qint64 bytes = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    return bytes <= kCheckedWithinWait ? wait : 0;
}

void startCheck(sqlite3 *db, const QString &path)
{
    static StopAtExit stopAtExit;
    stopCheck(db);
    auto check = std::make_shared<Check>();
    check->path = path;
    sqlite3_set_authorizer(db, authorize, check.get());
    {
        std::lock_guard lock(g_registryMutex);
        checks()[db] = check;
    }
    check->thread = std::thread(runCheck, check.get(), std::weak_ptr<Check>(check));
}

CheckState waitForCheck(sqlite3 *db, int milliseconds)
{
    const std::shared_ptr<Check> check = checkOf(db);
    if (!check)
        return CheckState::Sound;
    std::unique_lock lock(check->mutex);
    auto ended = [&] {
        return check->state != CheckState::Pending;
    };
    if (milliseconds < 0)
        check->ended.wait(lock, ended);
    else
        check->ended.wait_for(lock, std::chrono::milliseconds(milliseconds), ended);
    return check->state;
}

FileCheck checkResult(sqlite3 *db)
{
    const std::shared_ptr<Check> check = checkOf(db);
    if (!check)
        return FileCheck();
    std::lock_guard lock(check->mutex);
    return check->found;
}

DataError damageError(const FileCheck &check, const QString &path, const QString &source)
{
    if (!check.indexesOnly)
        return databaseError(check.code ? check.code : SQLITE_CORRUPT, check.findings, path,
                             source);
    return DataError(
        ErrorNumber::Damaged,
        QStringLiteral("Os índices do arquivo \"%1\" estão danificados: as "
                       "consultas podem trazer registros errados. Os dados estão "
                       "íntegros e os índices podem ser reconstruídos.")
            .arg(path),
        source, QStringLiteral("SQLite %1: %2 (%3)").arg(SQLITE_CORRUPT).arg(check.findings, path));
}

QByteArray fileStart(sqlite3 *db, int size)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return QByteArray();
    sqlite3_int64 length = 0;
    if (file->pMethods->xFileSize(file, &length) != SQLITE_OK)
        return QByteArray();
    QByteArray bytes(int(std::min<sqlite3_int64>(length, size)), '\0');
    if (!bytes.isEmpty()
        && file->pMethods->xRead(file, bytes.data(), int(bytes.size()), 0) != SQLITE_OK)
        return QByteArray();
    return bytes;
}

bool hasSqliteMagic(const QByteArray &start)
{
    static const QByteArray magic("SQLite format 3\0", 16);
    return start.startsWith(magic);
}

QString headerFault(const QByteArray &h)
{
    if (h.size() < 100)
        return QString(); // SQLite says what is wrong with a short file
    const auto byte = [&](int at) {
        return int(static_cast<unsigned char>(h.at(at)));
    };
    const int pageSize = byte(16) << 8 | byte(17);
    const bool sizeOk = pageSize == 1 || (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0);
    auto fault = [](const char *what, int value, int offset) {
        return QStringLiteral("cabeçalho do arquivo: %1 %2 (byte %3)")
            .arg(QString::fromUtf8(what))
            .arg(value)
            .arg(offset);
    };
    if (!sizeOk)
        return fault("tamanho de página", pageSize, 16);
    if (byte(18) < 1 || byte(18) > 2)
        return fault("versão de gravação", byte(18), 18);
    if (byte(19) < 1 || byte(19) > 2)
        return fault("versão de leitura", byte(19), 19);
    const int usable = (pageSize == 1 ? 65536 : pageSize) - byte(20);
    if (usable < 480)
        return fault("espaço reservado por página", byte(20), 20);
    const int fixed[][2] = {{21, 64}, {22, 32}, {23, 32}};
    for (const auto &f : fixed) {
        if (byte(f[0]) != f[1])
            return fault("campo fixo", byte(f[0]), f[0]);
    }
    if (byte(56) == 0 && byte(59) == 0 && byte(58) == 0 && byte(57) == 0)
        return QString(); // no encoding yet: an empty file
    const quint32 encoding = quint32(byte(56)) << 24 | quint32(byte(57)) << 16
                             | quint32(byte(58)) << 8 | quint32(byte(59));
    if (encoding > 3)
        return fault("codificação do texto", int(encoding), 56);
    return QString();
}

FileCheck headerCheck(sqlite3 *db)
{
    FileCheck result;
    const QByteArray header = fileStart(db, 100);
    if (!hasSqliteMagic(header)) {
        result.result = FileCheck::Result::NotADatabase;
        result.code = SQLITE_NOTADB;
        return result;
    }
    const QString fault = headerFault(header);
    if (!fault.isEmpty()) {
        result.result = FileCheck::Result::Damaged;
        result.code = SQLITE_CORRUPT;
        result.findings = fault;
    }
    return result;
}

bool walPending(const QString &path)
{
    return QFileInfo(path + QStringLiteral("-wal")).size() > 0;
}

void setReadOnlyDiskForTests(bool readOnly)
{
    g_readOnlyForTests.store(readOnly);
}

void setFreeSpaceForTests(qint64 bytes)
{
    g_freeSpaceForTests.store(bytes);
}

bool onReadOnlyDisk(const QString &path)
{
    if (g_readOnlyForTests.load())
        return true;
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() && storage.isReadOnly();
}

QByteArray openName(const QString &path, int *flags)
{
    if (!onReadOnlyDisk(path)) {
        *flags = SQLITE_OPEN_READWRITE;
        return QFile::encodeName(path);
    }
    *flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    // Saved changes still in the WAL are read with the file, never passed
    // over: without the -shm SQLite refuses to open it.
    return uri + (walPending(path) ? "?mode=ro&readonly_shm=1" : "?immutable=1");
}

void stopCheck(sqlite3 *db)
{
    std::shared_ptr<Check> check;
    {
        std::lock_guard lock(g_registryMutex);
        const auto it = checks().find(db);
        if (it == checks().end())
            return;
        check = it->second;
        checks().erase(it);
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    {
        std::lock_guard lock(check->mutex);
        check->stop.store(true);
    }
    check->ended.notify_all();
    if (check->thread.joinable())
        check->thread.join();
}

} // namespace internal

} // namespace kq::data
