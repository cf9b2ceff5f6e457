#include "data/database.h"
#include "data/rowstream.h"
#include "report/model/reportdefinition.h"
#include "report/model/reportquery.h"
#include "support/base_data.h"
#include "support/shell_queries_fixture.h"

#include <QDir>
#include <QTest>

#include <algorithm>

using namespace kq::report::model;

namespace {

struct Rows
{
    QVector<QStringList> rows;
    QStringList groups; // the first group's value of each row, in order
};

Rows readRows(kq::data::RowStream &stream, const QString &groupField)
{
    Rows out;
    const QStringList names = stream.fieldNames();
    int group = -1;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(groupField, Qt::CaseInsensitive) == 0)
            group = i;
    while (stream.next()) {
        QStringList row;
        for (int i = 0; i < names.size(); ++i) {
            const QVariant v = stream.value(i);
            row << (v.isValid() ? v.toString() : QStringLiteral("Null"));
        }
        if (group >= 0)
            out.groups << row[group];
        out.rows << row;
    }
    return out;
}

} // namespace

// The report model without widgets: the report files a new data folder gets,
// read and run on a small portfolio.
class tst_reportmodel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { kq::data::closeAllDatabases(); }
    void shippedReports_data();
    void shippedReports();
};

void tst_reportmodel::shippedReports_data()
{
    QTest::addColumn<QString>("file");
    const kq::test::TempDataFolder folder;
    const QStringList files
        = QDir(folder.path()).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
    QVERIFY(files.size() >= 3);
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << f;
}

// Each report reads the same rows, its groups in the same order, whether the
// database sorts them all or they are read group by group.
void tst_reportmodel::shippedReports()
{
    QFETCH(QString, file);
    const kq::test::TempDataFolder folder;
    const QString db = folder.devolvidos();
    kq::test::queries::addPortfolio(db);
    QString error;
    const auto def = ReportDefinition::load(folder.file(file), &error);
    QVERIFY2(def, qPrintable(error));
    const QString group = def->groups.isEmpty() ? QString() : def->groups.first().field;
    const ReportQuery query(*def, QString(), {});
    const Rows sorted = readRows(*query.open(db, ReportQuery::Reading::Sorted), group);
    Rows grouped = readRows(*query.open(db, ReportQuery::Reading::ByGroup), group);
    QCOMPARE(grouped.groups, sorted.groups);
    QVector<QStringList> a = sorted.rows;
    std::sort(a.begin(), a.end());
    std::sort(grouped.rows.begin(), grouped.rows.end());
    QCOMPARE(grouped.rows, a);
}

QTEST_GUILESS_MAIN(tst_reportmodel)
#include "tst_reportmodel.moc"
