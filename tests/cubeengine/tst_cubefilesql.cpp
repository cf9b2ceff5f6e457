// A cube file is data that anyone can send: it names fields of the cube's own
// record source and never brings a statement, a connection or a database of
// its own.

#include "support/cubefixture.h"

#include "data/database.h"
#include "cube/model/cubemodel.h"

#include <QtTest>

using namespace kq::cube::model;

namespace {

// What a received file was saved with: the users' password hashes under the
// names of the cheque cube's fields, read from another database.
const QString kForeignSource
    = QStringLiteral("SELECT senha AS ds_loja, 1 AS VL_CHEQUE FROM usuarios");

} // namespace

class tst_cubefilesql : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { kq::data::closeAllDatabases(); }
    void storedStatementNotTaken_data();
    void storedStatementNotTaken();

private:
    QTemporaryDir m_dir;
    QString m_db;
    QString m_other;
};

void tst_cubefilesql::initTestCase()
{
    m_db = cubetest::makeFixture(m_dir.path());
    m_other = m_dir.filePath(QStringLiteral("outro.db"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outro"));
    db.setDatabaseName(m_other);
    QVERIFY(db.open());
    cubetest::execAll(db, {"CREATE TABLE usuarios (usuario TEXT, senha TEXT)",
                           "INSERT INTO usuarios VALUES ('ana', '$argon2id$hash-da-ana')"});
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("outro"));
}

void tst_cubefilesql::storedStatementNotTaken_data()
{
    QTest::addColumn<int>("flags");
    QTest::newRow("layout only") << int(SaveLayoutOnly);
    QTest::newRow("with data") << int(SaveWithData | SaveCompressed);
}

// The cube keeps its own connection, database and record source: a layout is
// read over its rows, and a refresh of a file with data reads them too.
void tst_cubefilesql::storedStatementNotTaken()
{
    QFETCH(int, flags);
    const QString file = m_dir.filePath(QStringLiteral("recebido%1.cub").arg(flags));
    {
        CubeModel foreign;
        foreign.setDatabaseName(m_other);
        foreign.setRecordSource(kForeignSource);
        foreign.addField(QStringLiteral("ds_loja"), QStringLiteral("Loja"), OrientRow);
        foreign.addField(QStringLiteral("VL_CHEQUE"), QStringLiteral("Valor"), OrientData);
        QVERIFY(foreign.rebuild());
        QVERIFY2(foreign.save(file, flags), qPrintable(foreign.lastError()));
    }
    CubeModel screen;
    cubetest::defineCube(screen, m_db);
    const CubeResult r = screen.load(file);
    QVERIFY2(r.hasValue(), qPrintable(r.error()));
    QCOMPARE(screen.databaseName(), m_db);
    QCOMPARE(screen.recordSource(), QString::fromLatin1(cubetest::fixtureSource()));
    auto stores = [&screen] {
        QStringList rows;
        for (int i = 0; i < screen.rowCount(); ++i)
            rows << screen.rowHeading(i, 1).text;
        return rows.join(u'|');
    };
    const QString ours = QStringLiteral("Loja Norte|Loja Sul|Total");
    // A layout shows the cube's own rows at once; a file with data shows the
    // rows it holds until the data is read again.
    if (!(flags & SaveWithData))
        QCOMPARE(stores(), ours);
    QVERIFY(screen.reloadData());
    QCOMPARE(stores(), ours);
}

QTEST_MAIN(tst_cubefilesql)
#include "tst_cubefilesql.moc"
