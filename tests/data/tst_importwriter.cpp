#include "data/database.h"
#include "data/dataerror.h"
#include "data/datafolder.h"
#include "data/importwriter.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kq::data;

Q_DECLARE_METATYPE(WriteRefusal::Kind)

namespace {

WriteValue text(const QString &s)
{
    WriteValue v;
    v.setText(s);
    return v;
}

// The indexes of a database file, by name.
QString indexNames(const QString &path)
{
    return scalar(path, QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM "
                                       "sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                       "ORDER BY name)"))
        .toString();
}

} // namespace

class tst_importwriter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { closeAllDatabases(); }
    void tablesAndDefaults();
    void rowsWrittenIndexesMadeAgain();
    void refusals_data();
    void refusals();
    void unfinishedKeepsNoRow();
};

// The schema's tables in order, with their keys and the values a Null takes
// in a NOT NULL field with a default.
void tst_importwriter::tablesAndDefaults()
{
    const ImportWriter writer(QStringLiteral(":memory:"), kDevolvidos);
    const QList<NewTable> tables = writer.tables();
    QVERIFY(tables.size() > 10);
    QCOMPARE(tables.first().name, QStringLiteral("usuarios"));
    const auto table = [&](const QString &name) {
        return *std::find_if(tables.begin(), tables.end(),
                             [&](const NewTable &t) { return t.name == name; });
    };
    const NewColumn key = table(QStringLiteral("destinos")).columns.at(0);
    QVERIFY(key.primaryKey);
    QVERIFY(!key.whenNull);
    const NewColumn company = table(QStringLiteral("parametros")).columns.at(0);
    QVERIFY(company.whenNull && company.whenNull->type == WriteValue::Type::Text);
    QCOMPARE(company.whenNull->text, QByteArray());
    const QList<NewColumn> debtor = table(QStringLiteral("CLIENTES")).columns;
    const auto contacts = std::find_if(debtor.begin(), debtor.end(), [](const NewColumn &c) {
        return c.name == QLatin1String("nr_contatos");
    });
    QVERIFY(contacts != debtor.end());
    QVERIFY(contacts->whenNull && contacts->whenNull->type == WriteValue::Type::Integer
            && contacts->whenNull->integer == 0);
}

void tst_importwriter::rowsWrittenIndexesMadeAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("devolvidos.mdb"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.mdb"));
    ImportWriter(fresh, kDevolvidos).close();
    ImportWriter writer(path, kDevolvidos);
    writer.begin();
    writer.prepareInsert(QStringLiteral("destinos"),
                         {QStringLiteral("CD_destino"), QStringLiteral("DS_destino")});
    const WriteValue rows[][2] = {{text("001"), text("ESCRITÓRIO")}, {text("002"), WriteValue()}};
    for (const auto &row : rows)
        QVERIFY(writer.insert(row));
    writer.prepareInsert(QStringLiteral("parametros"), {});
    QVERIFY(writer.insert(nullptr));
    writer.finish();
    QVERIFY(writer.close());
    QCOMPARE(scalar(path, QStringLiteral("SELECT group_concat(CD_destino || '=' || "
                                         "coalesce(DS_destino, 'null')) FROM destinos"))
                 .toString(),
             QStringLiteral("001=ESCRITÓRIO,002=null"));
    QCOMPARE(scalar(path, QStringLiteral("SELECT ds_empresa FROM parametros")).toString(),
             QString());
    QVERIFY(!indexNames(fresh).isEmpty());
    QCOMPARE(indexNames(path), indexNames(fresh));
}

void tst_importwriter::refusals_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("bad"); // "null" for a Null
    QTest::addColumn<QString>("next");
    QTest::addColumn<WriteRefusal::Kind>("kind");
    QTest::newRow("repeated key") << "destinos"
                                  << "CD_destino"
                                  << "001"
                                  << "001"
                                  << "002" << WriteRefusal::Kind::Key;
    QTest::newRow("empty key") << "destinos"
                               << "CD_destino"
                               << "001"
                               << "null"
                               << "002" << WriteRefusal::Kind::NotNull;
    QTest::newRow("time in a date") << "VANTESCA"
                                    << "DT_VANTESCA"
                                    << "2026-02-28"
                                    << "2026-02-28 10:00"
                                    << "2026-03-01" << WriteRefusal::Kind::Check;
}

// A refused row leaves the writer able to go on, and says which rule refused it.
void tst_importwriter::refusals()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, good);
    QFETCH(QString, bad);
    QFETCH(QString, next);
    QFETCH(WriteRefusal::Kind, kind);
    ImportWriter writer(QStringLiteral(":memory:"), kDevolvidos);
    writer.begin();
    writer.prepareInsert(table, {column});
    const WriteValue first = text(good);
    QVERIFY(writer.insert(&first));
    const WriteValue refused = bad == QLatin1String("null") ? WriteValue() : text(bad);
    QVERIFY(!writer.insert(&refused));
    QCOMPARE(writer.refusal().kind, kind);
    QVERIFY(!writer.refusal().text.isEmpty());
    const WriteValue after = text(next);
    QVERIFY(writer.insert(&after));
    writer.finish();
}

// Closed before finish(): the transaction is dropped, no row is kept.
void tst_importwriter::unfinishedKeepsNoRow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("devolvidos.mdb"));
    {
        ImportWriter writer(path, kDevolvidos);
        writer.begin();
        writer.prepareInsert(QStringLiteral("destinos"), {QStringLiteral("CD_destino")});
        const WriteValue key = text(QStringLiteral("001"));
        QVERIFY(writer.insert(&key));
    }
    QCOMPARE(scalar(path, QStringLiteral("SELECT count(*) FROM destinos")).toInt(), 0);
    QVERIFY_THROWS_EXCEPTION(DataError, ImportWriter(path, kDevolvidos));
}

QTEST_GUILESS_MAIN(tst_importwriter)
#include "tst_importwriter.moc"
