// Another program may open and close the data files at any time (a second
// desk, "kq-730 --check-data", the sqlite3 tool, a backup). The program's
// connections keep their locks through every path of a session, so that no
// other program checkpoints and removes the WAL under them; what they saved
// is in the file, and once they close it is in the file alone.
#include "data/database.h"
#include "data/dataerror.h"
#include "data/datafolder.h"
#include "data/integrity.h"
#include "data/rowstream.h"
#include "support/base_data.h"
#include "support/base_outside.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace kq::data;

namespace {

using Path = std::function<void(const QString &folder, const QString &db)>;

void readAll(std::unique_ptr<RowStream> rows)
{
    while (rows->next()) {
    }
}

QString chequeCount()
{
    return QStringLiteral("SELECT count(*) FROM DEVOLVIDOS");
}

} // namespace

Q_DECLARE_METATYPE(Path)

class tst_filelocks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void anOutsideOpenLosesNoRow_data();
    void anOutsideOpenLosesNoRow();
    void anOutsideWriteIsNoDamage();
    void theFileAloneHoldsTheWorkAfterClose();

private:
    kq::test::TempDataFolder *m_folder = nullptr;
    QString m_db;
};

void tst_filelocks::init()
{
    m_folder = new kq::test::TempDataFolder;
    m_db = m_folder->devolvidos();
    kq::test::addCheques(m_db, 20); // the file is in WAL mode from its first write
    closeAllDatabases();
    setCheckWaitAtOpen(-1); // every check has run before the outside program comes
}

void tst_filelocks::cleanup()
{
    setCheckWaitAtOpen(300);
    delete m_folder;
    m_folder = nullptr;
}

void tst_filelocks::anOutsideOpenLosesNoRow_data()
{
    QTest::addColumn<Path>("path");
    QTest::newRow("open and its check") << Path([](const QString &, const QString &) {});
    QTest::newRow("rows read") << Path([](const QString &, const QString &db) {
        readAll(RowStream::open(db, QStringLiteral("SELECT * FROM DEVOLVIDOS ORDER BY "
                                                   "NM_EMITENTE")));
    });
    QTest::newRow("snapshot readers") << Path([](const QString &, const QString &db) {
        const auto readers = SnapshotReaders::open(db, 3);
        QVERIFY(readers);
        readAll(readers->rows(1, chequeCount()));
    });
    QTest::newRow("file check") << Path([](const QString &, const QString &db) {
        QCOMPARE(checkDatabaseFile(db, CheckDepth::Full).result, FileCheck::Result::Sound);
    });
    QTest::newRow("folder check") << Path(
        [](const QString &folder, const QString &) { QVERIFY(checkDataFolder(folder).sound); });
    QTest::newRow("is an SQLite file")
        << Path([](const QString &, const QString &db) { QVERIFY(isSqliteFile(db)); });
    QTest::newRow("folder made ready") << Path([](const QString &folder, const QString &) {
        QVERIFY(prepareDataFolder(folder).isEmpty());
    });
    QTest::newRow("another file") << Path([](const QString &folder, const QString &) {
        const QString menu = dataFile(folder, kMenu);
        QVERIFY(!tableNames(menu).isEmpty());
        closeDatabase(menu);
    });
}

void tst_filelocks::anOutsideOpenLosesNoRow()
{
    QFETCH(Path, path);
    QCOMPARE(scalar(m_db, chequeCount()).toInt(), 20);
    path(m_folder->path(), m_db);
#ifdef Q_OS_LINUX
    QVERIFY2(kq::test::holdsSharedLock(m_db), "no shared lock on the file");
#endif
    bool ok = false;
    QCOMPARE(kq::test::outsideSqlite(m_db, chequeCount(), &ok), QStringLiteral("20"));
    QVERIFY(ok);
    kq::test::addCheques(m_db, 5);
    QCOMPARE(kq::test::outsideSqlite(m_db, chequeCount()), QStringLiteral("25"));
#ifdef Q_OS_LINUX
    QVERIFY(kq::test::holdsSharedLock(m_db));
#endif
    kq::test::addCheques(m_db, 5);
    QCOMPARE(scalar(m_db, chequeCount()).toInt(), 30);
    closeAllDatabases();
    QCOMPARE(kq::test::outsideSqlite(m_db, chequeCount()), QStringLiteral("30"));
}

// Rows another desk adds while the program runs are read as they are, never
// taken for damage. The other desk is this program run again with "--desk".
void tst_filelocks::anOutsideWriteIsNoDamage()
{
    auto otherDesk = [&](int cheques) {
        return QProcess::execute(QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--desk"), m_db, QString::number(cheques)});
    };
    QCOMPARE(scalar(m_db, chequeCount()).toInt(), 20);
    QCOMPARE(otherDesk(200), 0);
    // 200 more, read by every path, and the file still writable.
    QCOMPARE(scalar(m_db, chequeCount()).toInt(), 220);
    int read = 0;
    for (auto rows = RowStream::open(m_db, QStringLiteral("SELECT NM_EMITENTE FROM DEVOLVIDOS "
                                                          "WHERE NM_EMITENTE >= '' ORDER BY "
                                                          "NM_EMITENTE"));
         rows->next();)
        ++read;
    QCOMPARE(read, 220);
    exec(m_db, QStringLiteral("UPDATE destinos SET DS_destino = 'OUTRA'"));
    QCOMPARE(checkDatabaseFile(m_db).result, FileCheck::Result::Sound);
    QCOMPARE(otherDesk(200), 0);
    closeDatabase(m_db); // a new connection, and its check
    QCOMPARE(scalar(m_db, chequeCount()).toInt(), 420);
    exec(m_db, QStringLiteral("UPDATE destinos SET DS_destino = 'MAIS UMA'"));
    closeAllDatabases();
    QCOMPARE(kq::test::outsideSqlite(m_db, chequeCount()), QStringLiteral("420"));
}

// Once the program closes its files, each one holds all of its work: a copy
// of the file alone has every row.
void tst_filelocks::theFileAloneHoldsTheWorkAfterClose()
{
    kq::test::addCheques(m_db, 7);
    readAll(RowStream::open(m_db, chequeCount()));
    QVERIFY(SnapshotReaders::open(m_db, 2));
    closeAllDatabases();
    QVERIFY(!QFileInfo::exists(m_db + QStringLiteral("-wal")));
    QTemporaryDir copy;
    const QString alone = copy.filePath(kDevolvidos);
    QVERIFY(QFile::copy(m_db, alone));
    QCOMPARE(kq::test::outsideSqlite(alone, chequeCount()), QStringLiteral("27"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--desk")) {
        kq::test::addCheques(args.value(2), args.value(3).toInt());
        closeAllDatabases();
        return 0;
    }
    tst_filelocks test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filelocks.moc"
