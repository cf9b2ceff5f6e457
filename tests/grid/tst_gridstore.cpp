// The values a grid field keeps: repeated texts kept once, given back as
// they came whatever turn the field takes (more distinct texts than it
// counts, a number among the texts), nulls included, and sorted by the
// databases' text order.

#include "platform/grid/gridstore.h"

#include <QtTest>

using kq::platform::grid::FieldData;

namespace {

// The texts of a field, row by row; an empty QString is a null.
void appendAll(FieldData &f, const QStringList &values)
{
    for (const QString &v : values) {
        if (v.isNull()) {
            f.appendNull();
        } else {
            const QByteArray utf8 = v.toUtf8();
            f.appendText(utf8.constData(), int(utf8.size()));
        }
    }
}

void compareValues(const FieldData &f, const QStringList &values)
{
    QCOMPARE(f.size(), int(values.size()));
    for (int r = 0; r < f.size(); ++r) {
        QCOMPARE(f.isNull(r), values[r].isNull());
        QCOMPARE(f.value(r).toString(), values[r]);
    }
}

} // namespace

class tst_gridstore : public QObject
{
    Q_OBJECT

private slots:
    void textsGivenBackAsTheyCame_data();
    void textsGivenBackAsTheyCame();
    void textsSortInTheTextOrder();
};

void tst_gridstore::textsGivenBackAsTheyCame_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("distinct"); // more rows of distinct texts after them

    const QStringList repeated{QString(), "LOJA A", "2024-01-31", "LOJA A",    "",
                               QString(), "Ávila",  "LOJA A",     "2024-01-31"};
    QTest::newRow("repeated, nulls first") << repeated << 0;
    QTest::newRow("more distinct texts than are counted") << repeated << 70000;
    QTest::newRow("only nulls, then texts") << QStringList{QString(), QString()} << 3;
}

void tst_gridstore::textsGivenBackAsTheyCame()
{
    QFETCH(QStringList, values);
    QFETCH(int, distinct);
    for (int i = 0; i < distinct; ++i)
        values << QStringLiteral("t%1").arg(i);
    values << QStringLiteral("LOJA A") << QString();
    FieldData f;
    appendAll(f, values);
    QCOMPARE(f.kind(), FieldData::Text);
    compareValues(f, values);

    // A number among the texts: every value kept as it was.
    f.appendInt(7);
    QCOMPARE(f.kind(), FieldData::Variant);
    QCOMPARE(f.value(f.size() - 1), QVariant(qint64(7)));
    f.setValue(f.size() - 1, QVariant(QStringLiteral("sete")));
    values << QStringLiteral("sete");
    compareValues(f, values);
}

void tst_gridstore::textsSortInTheTextOrder()
{
    FieldData f;
    appendAll(f, {"banco", QString(), "Ávila", "avila", "BANCO", "ábaco", "banco"});
    // Case ignored; accented letters beside their plain ones; nulls first.
    QVERIFY(f.sortKey(1) < f.sortKey(5));
    QVERIFY(f.sortKey(5) < f.sortKey(2));
    QVERIFY(f.sortKey(5) < f.sortKey(3));
    QVERIFY(f.sortKey(2) != f.sortKey(3));
    QVERIFY(f.sortKey(2) < f.sortKey(0));
    QVERIFY(f.sortKey(3) < f.sortKey(0));
    QCOMPARE(f.sortKey(0), f.sortKey(4));
    QCOMPARE(f.sortKey(0), f.sortKey(6));
}

QTEST_APPLESS_MAIN(tst_gridstore)
#include "tst_gridstore.moc"
