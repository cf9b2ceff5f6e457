#include "data/database.h"
#include "data/datafolder.h"
#include "data/integrity.h"
#include "data/schema.h"
#include "support/fixturefiles.h"
#include "import/folderimport.h"
#include "import/importerror.h"
#include "import/jet/jetreader.h"
#include "support/memorysource.h"
#include "platform/progress.h"
#include "support/base_dialogs.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using kq::import::FolderReport;
using kq::import::SourceRow;
using kq::import::SourceValue;

Q_DECLARE_METATYPE(QList<SourceRow>)

namespace {

kq::import::ImportOptions options()
{
    kq::import::ImportOptions o;
    o.hashPassword = [](const QString &p) {
        return QStringLiteral("hash:") + QString::number(p.size());
    };
    return o;
}

FolderReport importJet(const QString &dir, kq::platform::Progress *progress = nullptr)
{
    return kq::import::jet::importAccessFolder(
        dir, options(), progress ? progress->callback() : kq::import::ProgressCallback());
}

QString failureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const kq::import::ImportError &e) {
        return e.message();
    }
    return QString();
}

// The old devolvidos.mdb and what the import makes of it.
struct Converted
{
    QByteArray old = kq::test::oldDevolvidosBytes();
    QByteArray built;
};

Converted converted()
{
    Converted c;
    QTemporaryDir tmp;
    if (kq::test::writeAll(tmp.path() + "/devolvidos.mdb", c.old)) {
        importJet(tmp.path());
        c.built = kq::test::fileBytes(tmp.path() + "/devolvidos.mdb");
    }
    return c;
}

// The folder held as another copy of the program holds it while importing.
class AnotherCopysLock
{
public:
    explicit AnotherCopysLock(const QString &dir)
        : m_fd(::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {}
    ~AnotherCopysLock() { ::close(m_fd); }
    bool held() const { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }

private:
    int m_fd;
};

// An old database of the program whose tables state `stated` rows each.
std::unique_ptr<kq::test::MemoryDatabase> damagedSource(const QString &table,
                                                        const QStringList &columns,
                                                        const QList<SourceRow> &rows, qint64 stated)
{
    auto db = std::make_unique<kq::test::MemoryDatabase>(QStringLiteral("devolvidos.mdb"));
    auto &t = db->add(table, columns);
    t.rows = rows;
    t.stated = stated;
    return db;
}

} // namespace

// A data folder of the old program made the program's: the old files kept
// byte for byte, all or nothing.
class tst_folderimport : public QObject
{
    Q_OBJECT

public:
    static void initMain() { kq::test::serveAsReader(); }

private slots:
    void cleanup() { kq::data::closeAllDatabases(); }

    void importsAndKeepsTheOldFile()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        const QByteArray original = kq::test::oldDevolvidosBytes();
        QVERIFY(kq::test::writeAll(dir + "/devolvidos.mdb", original));
        QVERIFY(kq::test::writeAll(dir + "/Carta1.doc", "modelo do escritório"));

        const QList<kq::import::AccessFile> found = kq::import::accessFiles(dir);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].name, kq::data::kDevolvidos);

        const FolderReport report = importJet(dir);
        QCOMPARE(report.keptIn, dir + "/originais-access");
        QCOMPARE(kq::test::fileBytes(dir + "/originais-access/devolvidos.mdb"), original);
        for (const QString &name : kq::data::databaseFileNames())
            QVERIFY2(kq::data::isSqliteFile(dir + '/' + name), qPrintable(name));
        // The program's own check before its first write finds them sound.
        const kq::data::FolderCheck check = kq::data::checkDataFolder(dir);
        QVERIFY2(check.sound, qPrintable(check.lines.join('\n')));
        QVERIFY(!QFileInfo::exists(dir + "/devolvidos.mdb.importando"));
        // The office's own files stay; the default reports come along.
        QCOMPARE(kq::test::fileBytes(dir + "/Carta1.doc"), QByteArray("modelo do escritório"));
        QVERIFY(!QDir(dir).entryList({"*.rpt"}).isEmpty());

        QCOMPARE(report.databases.size(), 1);
        const kq::import::DatabaseReport &db = report.databases[0];
        QVERIFY(db.extraTables.isEmpty());
        QVERIFY(db.missingTables.contains("DEVOLVIDOS"));
        QCOMPARE(db.tables.size(), 1);
        QCOMPARE(db.tables[0].table, QStringLiteral("situacoes"));
        QCOMPARE(db.tables[0].rows, 6);
        // The imported database has the old rows, the tables the old file
        // lacked empty; the other databases their seed.
        const QString devolvidos = dir + "/devolvidos.mdb";
        QCOMPARE(kq::test::rowCount(devolvidos, "DEVOLVIDOS"), 0);
        QCOMPARE(kq::test::rowCount(devolvidos, "situacoes"), 6);
        QCOMPARE(kq::test::rowCount(dir + "/MENU.mdb", "CONFIG"), 23);

        const QStringList summary = kq::import::importSummary(report);
        QVERIFY2(summary.first().contains(dir + "/originais-access"), qPrintable(summary.first()));
        QVERIFY(summary.contains("devolvidos.mdb:"));
        QVERIFY(summary.contains("  situacoes: 6 registros"));
        QVERIFY(
            summary.contains("  Campos deixados de fora: situacoes.IDCol, situacoes.DateTimeCol, "
                             "situacoes.DateCol, situacoes.TimeCol"));
        QVERIFY(summary.join('\n').contains("(criadas vazias): usuarios, parametros, "));

        // Nothing is offered a second time: the folder is the program's now.
        QVERIFY(kq::import::accessFiles(dir).isEmpty());
    }

    // The office copied its files from Windows, where case does not count.
    void namesInAnotherCase()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(kq::test::writeAll(dir + "/DEVOLVIDOS.MDB", kq::test::oldDevolvidosBytes()));
        QVERIFY(kq::test::writeAll(dir + "/Tutorial.MDB", kq::test::oldTutorialBytes()));
        const FolderReport report = importJet(dir);
        QCOMPARE(report.databases.size(), 2);
        QVERIFY(QFileInfo::exists(dir + "/originais-access/DEVOLVIDOS.MDB"));
        QVERIFY(QFileInfo::exists(dir + "/originais-access/Tutorial.MDB"));
        QVERIFY(kq::data::isSqliteFile(dir + "/devolvidos.mdb"));
        QVERIFY(kq::data::isSqliteFile(dir + "/tutorial.mdb"));
        QVERIFY(!QFileInfo::exists(dir + "/DEVOLVIDOS.MDB"));
        QVERIFY(!QFileInfo::exists(dir + "/Tutorial.MDB"));
        QCOMPARE(kq::test::rowCount(dir + "/tutorial.mdb", "filmes"), 6);
    }

    void aSecondImportKeepsTheFirstOriginals()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(QDir().mkdir(dir + "/originais-access"));
        QVERIFY(kq::test::writeAll(dir + "/tutorial.mdb", kq::test::oldTutorialBytes()));
        const FolderReport report = importJet(dir);
        QCOMPARE(report.keptIn, dir + "/originais-access-2");
        QVERIFY(QFileInfo::exists(dir + "/originais-access-2/tutorial.mdb"));
    }

    // Whatever stops the import, the folder is left exactly as it was.
    void failureLeavesTheFolderAsItWas_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        const QByteArray jet = kq::test::fileBytes(kq::test::jetFixture());
        QTest::newRow("a newer Access")
            << "devolvidos.mdb" << kq::test::newerAccessBytes() << "versão mais nova do Access";
        QTest::newRow("cut inside a page")
            << "devolvidos.mdb" << jet.left(150000) << "incompleto ou danificado";
        QTest::newRow("cut at a page")
            << "devolvidos.mdb" << jet.left(4096 * 25) << "incompleto ou danificado";
        QTest::newRow("no Access file")
            << "notas.txt" << QByteArray("nada") << "não tem bancos do Access";
        QTest::newRow("beside a file that is no database")
            << "help.mdb" << QByteArray("texto") << "nem do Access";
        // An Access file of another application, under a name of the program.
        QTest::newRow("none of the program's tables")
            << "devolvidos.mdb" << jet
            << "O arquivo devolvidos.mdb não é um banco de dados deste sistema: não tem nenhuma "
               "das tabelas de devolvidos.mdb.";
        QTest::newRow("none of the program's tables, another case")
            << "Tutorial.MDB" << jet
            << "O arquivo Tutorial.MDB não é um banco de dados deste sistema";
        // A table of the program with none of its fields.
        QTest::newRow("a table with none of the fields")
            << "devolvidos.mdb" << kq::test::renamedJet("usuarios")
            << "devolvidos.mdb (tabela usuarios, registro 1): campo obrigatório vazio (CD_usuario)";
    }
    void failureLeavesTheFolderAsItWas()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(kq::test::writeAll(dir + '/' + file, bytes));
        if (file == "help.mdb")
            QVERIFY(kq::test::writeAll(dir + "/tutorial.mdb", kq::test::oldTutorialBytes()));
        const auto before = kq::test::folderSnapshot(dir);
        const QString message = failureOf([&] { importJet(dir); });
        QVERIFY2(message.contains(said), qPrintable(message));
        QCOMPARE(kq::test::folderSnapshot(dir), before);
    }

    // A failure after the old files were moved puts them back.
    void lateFailurePutsTheOldFilesBack()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(kq::test::writeAll(dir + "/DEVOLVIDOS.MDB", kq::test::oldDevolvidosBytes()));
        QVERIFY(kq::test::writeAll(dir + "/tutorial.mdb", kq::test::oldTutorialBytes()));
        // A folder in the way of the new database's name.
        QVERIFY(QDir().mkdir(dir + "/devolvidos.mdb"));
        const auto before = kq::test::folderSnapshot(dir);
        const QString message = failureOf([&] { importJet(dir); });
        QVERIFY2(message.contains("não pôde ser gravado"), qPrintable(message));
        QCOMPARE(kq::test::folderSnapshot(dir), before);
    }

    void cancelLeavesTheFolderAsItWas()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(kq::test::writeAll(dir + "/devolvidos.mdb", kq::test::oldDevolvidosBytes()));
        const auto before = kq::test::folderSnapshot(dir);
        kq::test::ScriptedDialogs dialogs;
        dialogs.cancelProgressAt = 0;
        kq::platform::Progress progress(QString(), 0);
        QVERIFY_THROWS_EXCEPTION(kq::import::ImportCancelled, importJet(dir, &progress));
        QCOMPARE(dialogs.progressLabels, QStringList{kq::import::kImportingLabel});
        QCOMPARE(kq::test::folderSnapshot(dir), before);
    }

    // A row the program cannot take stops everything, in the second file too.
    void badRowInTheSecondDatabaseLeavesNothing()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(QFile::copy(kq::test::jetFixture(), dir + "/devolvidos.mdb"));
        QVERIFY(QFile::copy(kq::test::jetFixture(), dir + "/MENU.mdb"));
        const auto before = kq::test::folderSnapshot(dir);
        const auto open = [](const QString &path) -> std::unique_ptr<kq::import::SourceDatabase> {
            auto db = std::make_unique<kq::test::MemoryDatabase>(QFileInfo(path).fileName());
            if (path.endsWith("MENU.mdb"))
                db->add("CONFIG", {"GRUPO", "OPCAO"}).rows
                    << SourceRow{SourceValue::integer64(9), SourceValue::integer64(1)};
            else
                db->add("status", {"cd_status"});
            return db;
        };
        const QString message = failureOf([&] { kq::import::importFolder(dir, open, options()); });
        QVERIFY2(message.contains("MENU.mdb (tabela CONFIG, registro 1)"), qPrintable(message));
        QVERIFY2(message.contains("GRUPO BETWEEN 1 AND 6"), qPrintable(message));
        QCOMPARE(kq::test::folderSnapshot(dir), before);
    }

    // What an import killed midway left is removed by the next one; the
    // office's own files stay.
    void leftoversOfAStoppedImportGo()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(kq::test::writeAll(dir + "/devolvidos.mdb", kq::test::oldDevolvidosBytes()));
        const QByteArray sqlite = QByteArray("SQLite format 3\0", 16).leftJustified(4096, '\0');
        for (const char *left :
             {"devolvidos.mdb.importando", "devolvidos.mdb.importando-2", "MENU.mdb.importando",
              "devolvidos.mdb.importando-journal", "MENU.mdb.importando-2-wal"})
            QVERIFY(kq::test::writeAll(dir + '/' + left, sqlite));
        for (const char *kept : {"devolvidos.mdb.importando-velho", "notas.importando"})
            QVERIFY(kq::test::writeAll(dir + '/' + kept, "do escritório"));
        importJet(dir);
        QCOMPARE(QDir(dir).entryList({"*.importando*"}, QDir::Files, QDir::Name),
                 (QStringList{"devolvidos.mdb.importando-velho", "notas.importando"}));
        QCOMPARE(kq::test::rowCount(dir + "/devolvidos.mdb", "situacoes"), 6);
    }

    // An import killed while it switched the old files for the new databases
    // is finished at the next start when the new database is whole, undone
    // when it is not; the old file is never lost.
    void killedSwitchIsFinishedOrUndone_data()
    {
        QTest::addColumn<QString>("oldAt"); // folder, kept, both, partial copy
        QTest::addColumn<QString>("newAt"); // building, renamed, cut
        QTest::addColumn<bool>("finished");
        QTest::newRow("old moved, new not yet renamed") << "kept"
                                                        << "building" << true;
        QTest::newRow("nothing moved yet") << "folder"
                                           << "building" << true;
        QTest::newRow("old copied, not yet removed") << "both"
                                                     << "building" << true;
        QTest::newRow("old half copied") << "partial"
                                         << "building" << true;
        QTest::newRow("new renamed, folder not yet made ready") << "kept"
                                                                << "renamed" << true;
        QTest::newRow("new database cut short, old moved") << "kept"
                                                           << "cut" << false;
        QTest::newRow("new database cut short, old half copied") << "partial"
                                                                 << "cut" << false;
    }
    void killedSwitchIsFinishedOrUndone()
    {
        QFETCH(QString, oldAt);
        QFETCH(QString, newAt);
        QFETCH(bool, finished);
        const Converted c = converted();
        QVERIFY(!c.built.isEmpty());
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        const QString kept = dir + "/originais-access";
        QVERIFY(QDir().mkdir(kept));
        QVERIFY(kq::test::writeAll(dir + "/Carta1.doc", "modelo do escritório"));
        if (oldAt != "kept")
            QVERIFY(kq::test::writeAll(dir + "/devolvidos.mdb", c.old));
        if (oldAt != "folder")
            QVERIFY(kq::test::writeAll(kept + "/devolvidos.mdb",
                                       oldAt == "partial" ? c.old.left(8192) : c.old));
        const QString built
            = dir + (newAt == "renamed" ? "/devolvidos.mdb" : "/devolvidos.mdb.importando");
        QVERIFY(kq::test::writeAll(built, newAt == "cut" ? c.built.left(4096) : c.built));
        QVERIFY(kq::test::writeImportNote(dir, "devolvidos.mdb", c.old, "devolvidos.mdb.importando",
                                          "devolvidos.mdb", c.built));

        kq::import::recoverStoppedImport(dir);
        QCOMPARE(QDir(dir).entryList({".importacao*", "*.importando*"}, QDir::Files | QDir::Hidden),
                 QStringList());
        QCOMPARE(kq::test::fileBytes(dir + "/Carta1.doc"), QByteArray("modelo do escritório"));
        if (finished) {
            QCOMPARE(kq::test::fileBytes(dir + "/devolvidos.mdb"), c.built);
            QCOMPARE(kq::test::fileBytes(kept + "/devolvidos.mdb"), c.old);
            QCOMPARE(QDir(kept).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{"devolvidos.mdb"});
            // The rest of the folder is made ready as the import would.
            QCOMPARE(kq::test::rowCount(dir + "/MENU.mdb", "CONFIG"), 23);
        } else {
            QCOMPARE(kq::test::fileBytes(dir + "/devolvidos.mdb"), c.old);
            QVERIFY(!QFileInfo::exists(kept));
            QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     (QStringList{"Carta1.doc", "devolvidos.mdb"}));
        }
    }

    // A note that cannot be read tells nothing safe to do: everything stays,
    // the conversion too.
    void unreadableNoteLeavesEverything()
    {
        const Converted c = converted();
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(QDir().mkdir(dir + "/originais-access"));
        QVERIFY(kq::test::writeAll(dir + "/originais-access/devolvidos.mdb", c.old));
        QVERIFY(kq::test::writeAll(dir + "/devolvidos.mdb.importando", c.built));
        QVERIFY(kq::test::writeAll(dir + "/.importacao-em-andamento", "{\"originais\": \"../"));
        const auto before = kq::test::folderSnapshot(dir);
        kq::import::recoverStoppedImport(dir);
        QCOMPARE(kq::test::folderSnapshot(dir), before);
    }

    // A note that names another of the folder's files as a conversion, or a
    // file that is no database of the program, is not followed: nothing goes.
    void noteNamingOtherFilesLeavesEverything_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("target");
        QTest::newRow("another database as the conversion") << "MENU.mdb"
                                                            << "devolvidos.mdb";
        QTest::newRow("a file that is no database") << "notas.txt.importando"
                                                    << "notas.txt";
    }
    void noteNamingOtherFilesLeavesEverything()
    {
        QFETCH(QString, built);
        QFETCH(QString, target);
        const Converted c = converted();
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(QDir().mkdir(dir + "/originais-access"));
        QVERIFY(kq::test::writeAll(dir + "/originais-access/devolvidos.mdb", c.old));
        QVERIFY(kq::test::writeAll(dir + "/MENU.mdb", "the office's menu"));
        QVERIFY(kq::test::writeAll(dir + "/notas.txt", "the office's notes"));
        QVERIFY(kq::test::writeImportNote(dir, "devolvidos.mdb", c.old, built, target, c.built));
        const auto before = kq::test::folderSnapshot(dir);
        kq::import::recoverStoppedImport(dir);
        QCOMPARE(kq::test::folderSnapshot(dir), before);
    }

    // While another copy imports the folder, a start neither finishes nor
    // undoes what it sees, and a second import is refused.
    void anImportOfAnotherCopyIsLeftAlone()
    {
        const Converted c = converted();
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(QDir().mkdir(dir + "/originais-access"));
        QVERIFY(kq::test::writeAll(dir + "/originais-access/devolvidos.mdb", c.old));
        QVERIFY(kq::test::writeAll(dir + "/devolvidos.mdb.importando", c.built.left(4096)));
        QVERIFY(kq::test::writeImportNote(dir, "devolvidos.mdb", c.old, "devolvidos.mdb.importando",
                                          "devolvidos.mdb", c.built));
        QVERIFY(kq::test::writeAll(dir + "/MENU.mdb", kq::test::fileBytes(kq::test::jetFixture())));
        const auto before = kq::test::folderSnapshot(dir);
        {
            AnotherCopysLock other(dir);
            QVERIFY(other.held());
            kq::import::recoverStoppedImport(dir);
            QCOMPARE(kq::test::folderSnapshot(dir), before);
            QCOMPARE(failureOf([&] { importJet(dir); }), kq::import::importRunningText(dir));
            QCOMPARE(kq::test::folderSnapshot(dir), before);
        }
        // Once it is gone, the half-built switch is undone.
        kq::import::recoverStoppedImport(dir);
        QCOMPARE(kq::test::fileBytes(dir + "/devolvidos.mdb"), c.old);
    }

    // The old files are read into a folder beside them, which goes with the
    // import; one a killed import left goes at the next start, as does the
    // unfinished copy of a note.
    void readingFolderStaysInTheDataFolder()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(kq::test::writeAll(dir + "/devolvidos.mdb", kq::test::oldDevolvidosBytes()));
        const QStringList pattern{kq::import::kReadingPrefix + "*"};
        const auto reading = [&] {
            return QDir(dir).entryList(pattern, QDir::Dirs | QDir::Hidden);
        };
        {
            const auto db = kq::import::jet::openBoundedJetDatabase(
                dir + "/devolvidos.mdb", kq::import::jet::readerLimits(1 << 20));
            QCOMPARE(reading().size(), 1);
            QVERIFY(QFileInfo::exists(dir + '/' + reading().first() + "/registros"));
        }
        QCOMPARE(reading(), QStringList());
        const QString left = dir + '/' + kq::import::kReadingPrefix + "a1b2c3";
        QVERIFY(QDir().mkdir(left));
        QVERIFY(kq::test::writeAll(left + "/registros", "linhas do arquivo antigo"));
        // The note of a switch whose writing a kill stopped goes too.
        QVERIFY(kq::test::writeAll(dir + "/.importacao-em-andamento.Ab12Cd", "{\"origi"));
        kq::import::recoverStoppedImport(dir);
        QCOMPARE(reading(), QStringList());
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"devolvidos.mdb"});
        QVERIFY(QFileInfo::exists(dir + "/devolvidos.mdb"));
    }

    // Rows lost to damage, or made up by it, are never imported as complete:
    // the import is refused, naming the table and both counts.
    void rowCountsThatDifferAreRefused_data()
    {
        using V = SourceValue;
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<SourceRow>>("rows");
        QTest::addColumn<qint64>("stated");
        QTest::addColumn<QString>("said"); // empty: imported
        const QStringList situacoes{"CD_situacao", "DS_situacao", "CD_ACORDO"};
        const SourceRow first{V::string("001"), V::string("EM COBRANÇA"), V::string("0")};
        const SourceRow second{V::string("002"), V::string("EM ACORDO"), V::string("1")};
        const SourceRow empty{V::null(), V::string(""), V::null()};
        QTest::newRow("fewer rows than stated")
            << "situacoes" << situacoes << QList<SourceRow>{first, second} << qint64(2406)
            << "Tabela situacoes (devolvidos.mdb): o arquivo diz 2.406 registros, foram lidos 2.";
        QTest::newRow("more rows than stated")
            << "situacoes" << situacoes << QList<SourceRow>{first, second} << qint64(1)
            << "Tabela situacoes (devolvidos.mdb): o arquivo diz 1 registro, foram lidos 2.";
        QTest::newRow("an empty row in a keyed table")
            << "situacoes" << situacoes << QList<SourceRow>{first, empty} << qint64(2)
            << "Tabela situacoes (devolvidos.mdb): o arquivo diz 2 registros, foram lidos 1.";
        QTest::newRow("an empty row made up in VANTESCA")
            << "VANTESCA" << QStringList{"CD_CLIENTE", "CD_VANTESCA", "DT_VANTESCA"}
            << QList<SourceRow>{{V::string("00001"), V::string("0001"), V::dateTime(45000)},
                                {V::null(), V::null(), V::null()}}
            << qint64(2)
            << "Tabela VANTESCA (devolvidos.mdb): o arquivo diz 2 registros, foram lidos 1.";
        QTest::newRow("parametros keeps its empty row")
            << "parametros" << QStringList{"ds_empresa", "permiteacordo"}
            << QList<SourceRow>{{V::null(), V::null()}} << qint64(1) << "";
        QTest::newRow("every row as stated")
            << "situacoes" << situacoes << QList<SourceRow>{first, second} << qint64(2) << "";
    }
    void rowCountsThatDifferAreRefused()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QList<SourceRow>, rows);
        QFETCH(qint64, stated);
        QFETCH(QString, said);
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(QFile::copy(kq::test::jetFixture(), dir + "/devolvidos.mdb"));
        const auto before = kq::test::folderSnapshot(dir);
        const auto open = [&](const QString &) -> std::unique_ptr<kq::import::SourceDatabase> {
            return damagedSource(table, columns, rows, stated);
        };
        const QString message = failureOf([&] { kq::import::importFolder(dir, open, options()); });
        if (said.isEmpty()) {
            QCOMPARE(message, QString());
            QCOMPARE(kq::test::rowCount(dir + "/devolvidos.mdb", table), int(stated));
            return;
        }
        QCOMPARE(message, kq::import::kDamagedCounts + '\n' + said);
        QCOMPARE(kq::test::folderSnapshot(dir), before);
    }

    // The setup asks: a Yes imports what could be read and the closing
    // message lists the damaged tables; a No leaves the folder as it was.
    void damagedTablesImportedWhenAccepted()
    {
        using V = SourceValue;
        const QList<SourceRow> rows{{V::string("001"), V::string("EM COBRANÇA")},
                                    {V::string("002"), V::string("EM ACORDO")}};
        const auto open = [&](const QString &) -> std::unique_ptr<kq::import::SourceDatabase> {
            return damagedSource("situacoes", {"CD_situacao", "DS_situacao"}, rows, 3);
        };
        for (const bool accept : {false, true}) {
            QTemporaryDir tmp;
            const QString dir = tmp.path();
            QVERIFY(QFile::copy(kq::test::jetFixture(), dir + "/devolvidos.mdb"));
            const auto before = kq::test::folderSnapshot(dir);
            QStringList asked;
            kq::import::ImportOptions o = options();
            o.acceptDamage = [&](const QStringList &differences) {
                asked = differences;
                return accept;
            };
            if (!accept) {
                QVERIFY_THROWS_EXCEPTION(kq::import::ImportCancelled,
                                         kq::import::importFolder(dir, open, o));
                QCOMPARE(kq::test::folderSnapshot(dir), before);
                continue;
            }
            const FolderReport report = kq::import::importFolder(dir, open, o);
            QCOMPARE(asked, QStringList{"Tabela situacoes (devolvidos.mdb): o arquivo diz 3 "
                                        "registros, foram lidos 2."});
            QCOMPARE(kq::test::rowCount(dir + "/devolvidos.mdb", "situacoes"), 2);
            const QStringList summary = kq::import::importSummary(report);
            QVERIFY2(summary.contains("  Tabelas danificadas no arquivo antigo: situacoes (o "
                                      "arquivo diz 3 registros, foram lidos 2)"),
                     qPrintable(summary.join('\n')));
        }
    }

    // A database of the program under its own name is never touched.
    void theProgramsOwnDatabaseStays()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        kq::data::prepareDataFolder(dir);
        kq::data::exec(dir + "/devolvidos.mdb", "UPDATE parametros SET ds_empresa = 'Nosso'");
        kq::data::closeAllDatabases();
        const QByteArray ours = kq::test::fileBytes(dir + "/devolvidos.mdb");
        QVERIFY(kq::test::writeAll(dir + "/DEVOLVIDOS.MDB", kq::test::oldDevolvidosBytes()));
        QVERIFY(QFile::remove(dir + "/tutorial.mdb"));
        QVERIFY(kq::test::writeAll(dir + "/tutorial.mdb", kq::test::oldTutorialBytes()));
        const QList<kq::import::AccessFile> found = kq::import::accessFiles(dir);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].name, kq::data::kTutorial);
        importJet(dir);
        QCOMPARE(kq::test::fileBytes(dir + "/devolvidos.mdb"), ours);
        QVERIFY(QFileInfo::exists(dir + "/DEVOLVIDOS.MDB"));
        QVERIFY(kq::data::isSqliteFile(dir + "/tutorial.mdb"));
    }
};

QTEST_GUILESS_MAIN(tst_folderimport)
#include "tst_folderimport.moc"
