// The check of a database file before its first write: a damaged file is
// refused with its name and left byte for byte as it was.
#include "data/database.h"
#include "data/dataerror.h"
#include "data/datafolder.h"
#include "data/integrity.h"
#include "data/integrity_p.h"
#include "data/journal_p.h"
#include "data/recordset.h"
#include "support/base_data.h"
#include "support/base_outside.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>
#include <sys/resource.h>

using namespace kq::data;

namespace {

// A read-only view of a folder, as a read-only disk shows it: a read-only
// bind mount (root only). Every connection is closed before it goes.
class ReadOnlyMount
{
public:
    ~ReadOnlyMount() { unmount(); }
    QString path() const { return m_dir.path(); }
    // False when the folder could not be bound here at all.
    bool bind(const QString &folder)
    {
        m_bound = run({QStringLiteral("--bind"), folder, path()});
        return m_bound;
    }
    bool makeReadOnly()
    {
        return run({QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), path()});
    }
    void unmount()
    {
        if (!m_bound)
            return;
        closeAllDatabases();
        QProcess::execute(QStringLiteral("umount"), {path()});
        m_bound = false;
    }

private:
    static bool run(const QStringList &args)
    {
        return QProcess::execute(QStringLiteral("mount"), args) == 0;
    }

    QTemporaryDir m_dir;
    bool m_bound = false;
};

// Overwrites the first page of the cheque table (an inner page once the
// table has many rows) with garbage, as a failing disk might.
void damageChequeTable(const QString &db)
{
    const int root = scalar(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE "
                                               "name = 'DEVOLVIDOS'"))
                         .toInt();
    const int pageSize = scalar(db, QStringLiteral("PRAGMA page_size")).toInt();
    closeAllDatabases();
    QFile f(db);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(qint64(root - 1) * pageSize));
    f.write(QByteArray(pageSize, '\xAB'));
}

// Writes `value` at `offset` of the file's header.
void writeHeaderByte(const QString &db, int offset, char value)
{
    closeAllDatabases();
    QFile f(db);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    f.write(QByteArray(1, value));
}

// A first run that finds the file sound, as it is kept beside it.
void runOnSoundFile(const QString &db)
{
    closeAllDatabases();
    setCheckWaitAtOpen(-1);
    QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM DEVOLVIDOS")).toInt() > 0);
    closeAllDatabases();
    QVERIFY(QFile::exists(db + QStringLiteral(".conferido")));
}

// Runs `damage` on the closed file and gives it back its time: its size, its
// header (change counter) and its time are those last found sound.
void damageInTheSameState(const QString &db, const std::function<void()> &damage)
{
    closeAllDatabases();
    const QDateTime modified = QFileInfo(db).lastModified();
    const QByteArray bytes = kq::test::fileBytes(db);
    damage();
    QFile f(db);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    f.close();
    const QByteArray now = kq::test::fileBytes(db);
    QVERIFY(now != bytes);
    QCOMPARE(now.size(), bytes.size());
    QCOMPARE(now.left(100), bytes.left(100));
    QCOMPARE(QFileInfo(db).lastModified(), modified);
}

// A DataError thrown by f, or number 0 when it ran.
DataError failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DataError &e) {
        return e;
    }
    return DataError(0, QString());
}

} // namespace

class tst_integrity : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void damagedFileRefusedAtOpen();
    void damagedFileRefusedAtFirstWrite_data();
    void damagedFileRefusedAtFirstWrite();
    void writesWaitForTheCheck();
    void checkDatabaseFileSays();
    void checkDataFolderSays();
    void damagedIndexFoundBeforeFirstWrite();
    void damagedIndexRebuiltAfterACopy();
    void pageDamagedInTheSoundStateFoundBeforeFirstWrite();
    void indexesOfTheSoundStateComparedAfterTheEventLoop();
    void damagedHeaderRefused_data();
    void damagedHeaderRefused();
    void readOnlyDiskIsRead();
    void readOnlyDiskReadsTheWal();
    void readOnlyMountReadsTheWal();
    void lockedFileIsNotCalledSound();
    void rebuildNeedsRoomForTheCopy();
    void rebuildRemovesAPartialCopy();

private:
    // The copies rebuildIndexes left beside the file, their journals included.
    QStringList copies() const;

    kq::test::TempDataFolder *m_folder = nullptr;
    QString m_db;
};

void tst_integrity::init()
{
    m_folder = new kq::test::TempDataFolder;
    m_db = m_folder->devolvidos();
    kq::test::addCheques(m_db, 600);
}

void tst_integrity::cleanup()
{
    setCheckWaitAtOpen(300);
    internal::setBusyTimeout(60000);
    internal::setReadOnlyDiskForTests(false);
    internal::setFreeSpaceForTests(-1);
    closeAllDatabases();
    delete m_folder;
    m_folder = nullptr;
}

void tst_integrity::damagedFileRefusedAtOpen()
{
    damageChequeTable(m_db);
    const QByteArray before = kq::test::fileBytes(m_db);
    for (int attempt = 0; attempt < 2; ++attempt) { // refused again when opened again
        const DataError e = failureOf([&] { database(m_db); });
        QCOMPARE(e.number(), ErrorNumber::Damaged);
        QVERIFY2(e.description().contains(m_db), qPrintable(e.description()));
        QVERIFY(e.description().contains(QStringLiteral("danificado")));
    }
    QCOMPARE(failureOf([&] { exec(m_db, QStringLiteral("DELETE FROM destinos")); }).number(),
             ErrorNumber::Damaged);
    closeAllDatabases();
    QCOMPARE(kq::test::fileBytes(m_db), before);
}

void tst_integrity::damagedFileRefusedAtFirstWrite_data()
{
    QTest::addColumn<int>("write");
    QTest::newRow("statement") << 0;
    QTest::newRow("transaction") << 1;
    QTest::newRow("recordset") << 2;
}

void tst_integrity::damagedFileRefusedAtFirstWrite()
{
    QFETCH(int, write);
    damageChequeTable(m_db);
    const QByteArray before = kq::test::fileBytes(m_db);
    // The check goes on in the background: the file opens, its writes wait.
    setCheckWaitAtOpen(0);
    const DataError e = failureOf([&] {
        switch (write) {
        case 0:
            exec(m_db, QStringLiteral("UPDATE destinos SET DS_destino = 'X'"));
            break;
        case 1: {
            Transaction tx(m_db);
            tx.commit();
            break;
        }
        default: {
            Recordset rs(m_db, QStringLiteral("select * from destinos"));
            rs.edit();
            rs.setField(QStringLiteral("DS_destino"), QStringLiteral("X"));
            rs.update();
        }
        }
    });
    QCOMPARE(e.number(), ErrorNumber::Damaged);
    QVERIFY2(e.description().contains(m_db), qPrintable(e.description()));
    QVERIFY(!e.detail().isEmpty());
    closeAllDatabases();
    QCOMPARE(kq::test::fileBytes(m_db), before);
}

void tst_integrity::writesWaitForTheCheck()
{
    closeAllDatabases();
    setCheckWaitAtOpen(0);
    exec(m_db, QStringLiteral("UPDATE destinos SET DS_destino = 'NOVO'"));
    QCOMPARE(scalar(m_db, QStringLiteral("SELECT DS_destino FROM destinos")).toString(),
             QStringLiteral("NOVO"));
    QCOMPARE(scalar(m_db, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

void tst_integrity::checkDatabaseFileSays()
{
    using R = FileCheck::Result;
    closeAllDatabases();
    QCOMPARE(checkDatabaseFile(m_db).result, R::Sound);
    QCOMPARE(checkDatabaseFile(m_folder->file(QStringLiteral("nada.mdb"))).result, R::Missing);
    const QString text = m_folder->file(QStringLiteral("texto.mdb"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Standard Jet DB");
    f.close();
    QCOMPARE(checkDatabaseFile(text).result, R::NotADatabase);

    damageChequeTable(m_db);
    const QByteArray before = kq::test::fileBytes(m_db);
    const FileCheck found = checkDatabaseFile(m_db);
    QCOMPARE(found.result, R::Damaged);
    QVERIFY(!found.findings.isEmpty());
    QCOMPARE(kq::test::fileBytes(m_db), before);
}

void tst_integrity::checkDataFolderSays()
{
    closeAllDatabases();
    const QString dir = m_folder->path();
    const FolderCheck sound = checkDataFolder(dir);
    QVERIFY(sound.sound);
    QCOMPARE(sound.lines,
             QStringList({"devolvidos.mdb: íntegro", "MENU.mdb: íntegro", "help.mdb: íntegro",
                          "tutorial.mdb: íntegro", "Pasta de dados sem problemas: " + dir}));

    damageChequeTable(m_db);
    QVERIFY(QFile::remove(m_folder->file(kHelp)));
    const FolderCheck found = checkDataFolder(dir);
    QVERIFY(!found.sound);
    QCOMPARE(found.lines.first(), QStringLiteral("devolvidos.mdb: DANIFICADO"));
    // Said in Portuguese; SQLite's own text is kept for the error log.
    QCOMPARE(found.lines.at(1), QStringLiteral("    O arquivo \"%1\" está danificado. Restaure a "
                                               "última cópia de segurança da pasta de dados.")
                                    .arg(m_db));
    QCOMPARE(found.details.size(), 1);
    QVERIFY2(found.details.first().startsWith(m_db + ": ") && found.details.first().size() > 40,
             qPrintable(found.details.first()));
    QVERIFY(found.lines.contains(QStringLiteral("MENU.mdb: íntegro")));
    QVERIFY(found.lines.contains(QStringLiteral("help.mdb: não encontrado")));
    QCOMPARE(found.lines.last(), "Problemas na pasta de dados: " + dir);
}

// An index that no longer matches its table passes SQLite's quick check;
// the check before the first write compares every index with its table, and
// the full check (--check-data) names the rows.
void tst_integrity::damagedIndexFoundBeforeFirstWrite()
{
    const QString index = QStringLiteral("ix_devolvidos_emitente_deposito");
    QVERIFY(kq::test::damageIndexEntry(m_db, index));
    const QByteArray before = kq::test::fileBytes(m_db);
    const FileCheck quick = checkDatabaseFile(m_db);
    QCOMPARE(quick.result, FileCheck::Result::Damaged);
    QVERIFY(quick.indexesOnly);
    QVERIFY2(quick.findings.contains(index), qPrintable(quick.findings));
    const FileCheck full = checkDatabaseFile(m_db, CheckDepth::Full);
    QCOMPARE(full.result, FileCheck::Result::Damaged);
    QVERIFY(full.indexesOnly);
    QVERIFY2(full.findings.contains(QStringLiteral("missing from index ") + index),
             qPrintable(full.findings));

    takeFilesWithDamagedIndexes();
    setCheckWaitAtOpen(0);
    const DataError e
        = failureOf([&] { exec(m_db, QStringLiteral("UPDATE destinos SET DS_destino = 'X'")); });
    QCOMPARE(e.number(), ErrorNumber::Damaged);
    QVERIFY2(e.description().contains(QStringLiteral("Os índices do arquivo \"%1\" estão "
                                                     "danificados")
                                          .arg(m_db)),
             qPrintable(e.description()));
    QVERIFY(e.detail().contains(index));
    QCOMPARE(takeFilesWithDamagedIndexes().size(), 1);
    closeAllDatabases();
    QCOMPARE(kq::test::fileBytes(m_db), before);

    const FolderCheck folder = checkDataFolder(m_folder->path());
    QCOMPARE(folder.lines.first(), QStringLiteral("devolvidos.mdb: DANIFICADO"));
    QVERIFY2(folder.lines.at(1).contains(QStringLiteral("índices")),
             qPrintable(folder.lines.at(1)));
    QVERIFY(folder.details.first().contains(index));
}

void tst_integrity::damagedIndexRebuiltAfterACopy()
{
    const QString emitente = QStringLiteral("SELECT count(*) FROM DEVOLVIDOS WHERE "
                                            "NM_EMITENTE >= '' AND DT_DEPOSITO >= '2020-01-01'");
    const qlonglong rows = scalar(m_db, emitente).toLongLong();
    QVERIFY(kq::test::damageIndexEntry(m_db, QStringLiteral("ix_devolvidos_emitente_deposito")));
    const QByteArray before = kq::test::fileBytes(m_db);
    const QString copy = rebuildIndexes(m_db);
    QVERIFY2(copy.startsWith(m_db + QStringLiteral(".copia-")), qPrintable(copy));
    // The copy is the file as it was; the file is sound again.
    QCOMPARE(checkDatabaseFile(copy, CheckDepth::Full).indexesOnly, true);
    QCOMPARE(kq::test::fileBytes(copy).size(), before.size());
    QCOMPARE(checkDatabaseFile(m_db, CheckDepth::Full).result, FileCheck::Result::Sound);
    QCOMPARE(scalar(m_db, emitente).toLongLong(), rows);
    exec(m_db, QStringLiteral("UPDATE destinos SET DS_destino = 'X'"));
}

// A page damaged between two runs, the file's size, change counter and time
// kept: SQLite's quick check still runs before the first write.
void tst_integrity::pageDamagedInTheSoundStateFoundBeforeFirstWrite()
{
    runOnSoundFile(m_db);
    damageInTheSameState(m_db, [&] { damageChequeTable(m_db); });
    const QByteArray before = kq::test::fileBytes(m_db);
    setCheckWaitAtOpen(0);
    const DataError e
        = failureOf([&] { exec(m_db, QStringLiteral("UPDATE destinos SET DS_destino = 'X'")); });
    QCOMPARE(e.number(), ErrorNumber::Damaged);
    QVERIFY2(e.description().contains(m_db), qPrintable(e.description()));
    closeAllDatabases();
    QCOMPARE(kq::test::fileBytes(m_db), before);
}

// A file as last found sound is written after the quick check; its indexes
// are compared once the event loop runs, and a damaged one is offered for a
// rebuild and stops the writes.
void tst_integrity::indexesOfTheSoundStateComparedAfterTheEventLoop()
{
    const QString index = QStringLiteral("ix_devolvidos_emitente_deposito");
    runOnSoundFile(m_db);
    damageInTheSameState(m_db, [&] { QVERIFY(kq::test::damageIndexEntry(m_db, index)); });
    takeFilesWithDamagedIndexes();
    setCheckWaitAtOpen(0);
    exec(m_db, QStringLiteral("UPDATE destinos SET DS_destino = 'X'"));
    QVERIFY(takeFilesWithDamagedIndexes().isEmpty());

    QStringList found;
    QTRY_VERIFY(!(found += takeFilesWithDamagedIndexes()).isEmpty());
    QCOMPARE(found.size(), 1);
    QCOMPARE(QFileInfo(found.first()), QFileInfo(m_db));
    const DataError e
        = failureOf([&] { exec(m_db, QStringLiteral("UPDATE destinos SET DS_destino = 'Y'")); });
    QCOMPARE(e.number(), ErrorNumber::Damaged);
    QVERIFY2(e.detail().contains(index), qPrintable(e.detail()));
    // Found again before the first write of the next run: the file changed.
    closeAllDatabases();
    QCOMPARE(checkDatabaseFile(m_db).indexesOnly, true);
}

// A header field SQLite never writes is damage, found at opening, before the
// file is refused as read-only or as no database.
void tst_integrity::damagedHeaderRefused_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<char>("value");
    QTest::addColumn<int>("named"); // the offset of the field
    QTest::newRow("write version") << 18 << char(3) << 18;
    QTest::newRow("read version") << 19 << char(0) << 19;
    QTest::newRow("page size") << 17 << char(3) << 16;
    QTest::newRow("payload fraction") << 21 << char(65) << 21;
    QTest::newRow("text encoding") << 59 << char(7) << 56;
}

void tst_integrity::damagedHeaderRefused()
{
    QFETCH(int, offset);
    QFETCH(char, value);
    QFETCH(int, named);
    writeHeaderByte(m_db, offset, value);
    const FileCheck found = checkDatabaseFile(m_db);
    QCOMPARE(found.result, FileCheck::Result::Damaged);
    QVERIFY2(found.findings.contains(QStringLiteral("(byte %1)").arg(named)),
             qPrintable(found.findings));
    const DataError e = failureOf([&] { database(m_db); });
    QCOMPARE(e.number(), ErrorNumber::Damaged);
    QVERIFY2(e.description().contains(QStringLiteral("danificado")), qPrintable(e.description()));
}

// A data folder on a read-only disk (here a read-only bind mount) is read as
// it is, and a write says why it cannot be made.
void tst_integrity::readOnlyDiskIsRead()
{
    QCOMPARE(scalar(m_db, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    const qlonglong rows
        = scalar(m_db, QStringLiteral("SELECT count(*) FROM DEVOLVIDOS")).toLongLong();
    closeAllDatabases();
    ReadOnlyMount mount;
    const QString ro = mount.path();
    if (!mount.bind(m_folder->path()))
        QSKIP("no bind mount here (needs root)");
    QVERIFY(mount.makeReadOnly());
    const QString db = dataFile(ro, kDevolvidos);

    QCOMPARE(checkDatabaseFile(db, CheckDepth::Full).result, FileCheck::Result::Sound);
    QCOMPARE(checkDataFolder(ro).lines.first(), QStringLiteral("devolvidos.mdb: íntegro"));
    setCheckWaitAtOpen(-1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM DEVOLVIDOS")).toLongLong(), rows);
    const DataError e
        = failureOf([&] { exec(db, QStringLiteral("UPDATE destinos SET DS_destino = 'X'")); });
    QCOMPARE(e.number(), ErrorNumber::ReadOnly);
    QCOMPARE(e.description(), QStringLiteral("A pasta de dados %1 está num disco somente para "
                                             "leitura: os dados podem ser consultados, mas nada "
                                             "pode ser gravado.")
                                  .arg(QFileInfo(db).absolutePath()));
}

// A read-only disk whose folder holds saved changes still in the WAL (a
// copy of the folder made while the program ran): they are read with the
// file, or the file is refused; never the older values.
void tst_integrity::readOnlyDiskReadsTheWal()
{
    exec(m_db, QStringLiteral("UPDATE destinos SET DS_destino = 'NOVO'"));
    QVERIFY(QFileInfo(m_db + QStringLiteral("-wal")).size() > 0);
    QTemporaryDir other;
    const QString db = other.filePath(kDevolvidos);
    // Copied as a backup program would while the program runs.
    for (const char *suffix : {"", "-wal", "-shm"})
        QVERIFY(QFile::copy(m_db + QLatin1String(suffix), db + QLatin1String(suffix)));
    closeAllDatabases();
    internal::setReadOnlyDiskForTests(true);
    setCheckWaitAtOpen(-1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT DS_destino FROM destinos")).toString(),
             QStringLiteral("NOVO"));
    QCOMPARE(checkDatabaseFile(db, CheckDepth::Full).result, FileCheck::Result::Sound);
    closeAllDatabases();

    QVERIFY(QFile::remove(db + QStringLiteral("-shm")));
    const QString refused = QStringLiteral("A pasta de dados %1 está num disco somente para "
                                           "leitura e guarda alterações do arquivo \"%2\" que "
                                           "só podem ser lidas num disco gravável. Copie a pasta "
                                           "para um disco gravável e abra-a de lá.")
                                .arg(other.path(), db);
    const DataError e
        = failureOf([&] { scalar(db, QStringLiteral("SELECT DS_destino FROM destinos")); });
    QCOMPARE(e.number(), ErrorNumber::ReadOnly);
    QCOMPARE(e.description(), refused);
    const FileCheck found = checkDatabaseFile(db, CheckDepth::Full);
    QVERIFY(found.result != FileCheck::Result::Sound);
    QCOMPARE(damageText(found, db), refused);
}

// The same on a real read-only mount (a read-only bind mount, as root).
void tst_integrity::readOnlyMountReadsTheWal()
{
    exec(m_db, QStringLiteral("UPDATE destinos SET DS_destino = 'NOVO'"));
    QTemporaryDir other;
    const QString data = other.filePath(QStringLiteral("dados"));
    QVERIFY(QDir().mkpath(data));
    // Copied as a backup program would while the program runs.
    for (const char *suffix : {"", "-wal", "-shm"})
        QVERIFY(QFile::copy(m_db + QLatin1String(suffix),
                            dataFile(data, kDevolvidos) + QLatin1String(suffix)));
    closeAllDatabases();
    ReadOnlyMount mount;
    const QString ro = mount.path();
    if (!mount.bind(data))
        QSKIP("no bind mount here (needs root)");
    QVERIFY(mount.makeReadOnly());
    const QString db = dataFile(ro, kDevolvidos);
    setCheckWaitAtOpen(-1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT DS_destino FROM destinos")).toString(),
             QStringLiteral("NOVO"));
    mount.unmount();
    QVERIFY(QFile::remove(dataFile(data, kDevolvidos) + QStringLiteral("-shm")));
    QVERIFY(mount.bind(data));
    QVERIFY(mount.makeReadOnly());
    const DataError e
        = failureOf([&] { scalar(db, QStringLiteral("SELECT DS_destino FROM destinos")); });
    QCOMPARE(e.number(), ErrorNumber::ReadOnly);
    QVERIFY2(e.description().contains(QStringLiteral("só podem ser lidas num disco gravável")),
             qPrintable(e.description()));
}

// A file another program holds locked past the wait is not checked, and is
// never called sound (here its indexes are damaged).
void tst_integrity::lockedFileIsNotCalledSound()
{
    QVERIFY(kq::test::damageIndexEntry(m_db, QStringLiteral("ix_devolvidos_emitente_deposito")));
    bool ok = false;
    kq::test::outsideSqlite(m_db, QStringLiteral("PRAGMA journal_mode=DELETE"), &ok);
    QVERIFY(ok);
    internal::setBusyTimeout(300);
    const QString dir = m_folder->path();
    {
        const kq::test::OutsideLock lock(m_db);
        QVERIFY(lock.held());
        for (CheckDepth depth : {CheckDepth::BeforeWrite, CheckDepth::Full})
            QCOMPARE(checkDatabaseFile(m_db, depth).result, FileCheck::Result::InUse);
        const FolderCheck folder = checkDataFolder(dir);
        QVERIFY(!folder.sound);
        QVERIFY(folder.inUse);
        QCOMPARE(folder.lines.first(),
                 QStringLiteral("devolvidos.mdb: em uso por outro programa, não foi verificado"));
        QVERIFY(!folder.lines.contains(QStringLiteral("devolvidos.mdb: íntegro")));
        QCOMPARE(folder.lines.last(), QStringLiteral("Pasta de dados não verificada por inteiro: "
                                                     "feche o outro programa e verifique de "
                                                     "novo: ")
                                          + dir);
    }
    // Once the other program lets go, the damage is found.
    QCOMPARE(checkDatabaseFile(m_db, CheckDepth::Full).result, FileCheck::Result::Damaged);
    QVERIFY(QFile::remove(m_folder->file(kHelp)));
    const kq::test::OutsideLock lock(m_db);
    QVERIFY(lock.held());
    // A missing file weighs more than one in use.
    QVERIFY(!checkDataFolder(dir).inUse);
}

QStringList tst_integrity::copies() const
{
    return QDir(m_folder->path()).entryList({QStringLiteral("devolvidos.mdb.copia-*")});
}

void tst_integrity::rebuildNeedsRoomForTheCopy()
{
    QVERIFY(kq::test::damageIndexEntry(m_db, QStringLiteral("ix_devolvidos_emitente_deposito")));
    const QByteArray before = kq::test::fileBytes(m_db);
    internal::setFreeSpaceForTests(before.size());
    const DataError e = failureOf([&] { rebuildIndexes(m_db); });
    QCOMPARE(e.number(), ErrorNumber::DiskFull);
    QVERIFY2(e.description().startsWith(QStringLiteral("Não há espaço livre no disco para a "
                                                       "cópia de segurança do arquivo \"%1\" "
                                                       "(são precisos ")
                                            .arg(m_db)),
             qPrintable(e.description()));
    QCOMPARE(copies(), QStringList());
    QCOMPARE(kq::test::fileBytes(m_db), before);
}

// The disk fills midway through the copy (a limit on the size of the files
// this process writes): the partial copy and its journal go.
void tst_integrity::rebuildRemovesAPartialCopy()
{
    QVERIFY(kq::test::damageIndexEntry(m_db, QStringLiteral("ix_devolvidos_emitente_deposito")));
    const QByteArray before = kq::test::fileBytes(m_db);
    QVERIFY(before.size() > 200 * 1024);
    rlimit old = {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = rlim_t(before.size() / 2);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const DataError e = failureOf([&] { rebuildIndexes(m_db); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    QVERIFY(e.number() != 0);
    QVERIFY2(e.description().contains(QStringLiteral(".copia-")), qPrintable(e.description()));
    QCOMPARE(copies(), QStringList());
    QCOMPARE(kq::test::fileBytes(m_db), before);
}

QTEST_GUILESS_MAIN(tst_integrity)
#include "tst_integrity.moc"
