#include "core/format.h"
#include "core/money.h"
#include "core/regional.h"

#include <QTest>

#include <limits>

using kq::core::Money;

class tst_money : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { kq::core::useBrazilianSettings(*QCoreApplication::instance()); }

    // A double becomes the cents the "0.00" format shows for it.
    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("shown"); // "0.00" in pt_BR

        QTest::newRow("zero") << 0.0 << qint64(0) << "0,00";
        QTest::newRow("minus zero") << -0.0 << qint64(0) << "0,00";
        QTest::newRow("below a cent's half") << 0.0049 << qint64(0) << "0,00";
        QTest::newRow("half a cent") << 0.005 << qint64(1) << "0,01";
        QTest::newRow("negative half") << -0.005 << qint64(-1) << "-0,01";
        QTest::newRow("tiny negative") << -0.001 << qint64(0) << "0,00";
        // Stored just below the half: 1.00499999999999989...
        QTest::newRow("1.005") << 1.005 << qint64(101) << "1,01";
        QTest::newRow("2.675") << 2.675 << qint64(268) << "2,68";
        QTest::newRow("-2.675") << -2.675 << qint64(-268) << "-2,68";
        QTest::newRow("0.285") << 0.285 << qint64(29) << "0,29";
        QTest::newRow("1.015") << 1.015 << qint64(102) << "1,02";
        QTest::newRow("8.345") << 8.345 << qint64(835) << "8,35";
        // Worked out in doubles: 1.0449999999999999 and 0.30000000000000004.
        QTest::newRow("product below the half") << 1.1 * 0.95 << qint64(105) << "1,05";
        QTest::newRow("sum above") << 0.1 + 0.2 << qint64(30) << "0,30";
        QTest::newRow("above the half") << 12.34567 << qint64(1235) << "12,35";
        QTest::newRow("below the half") << 12.344999 << qint64(1234) << "12,34";
        // Eleven digits.
        QTest::newRow("11 digits") << 123456789.01 << qint64(12345678901) << "123456789,01";
        QTest::newRow("11 digits half") << 123456789.125 << qint64(12345678913) << "123456789,13";
        QTest::newRow("11 digits negative half")
            << -987654321.375 << qint64(-98765432138) << "-987654321,38";
        QTest::newRow("11 digits worked out")
            << 999999999.99 * 1.0 << qint64(99999999999) << "999999999,99";
        QTest::newRow("largest shown")
            << 99999999999.99 << qint64(9999999999999) << "99999999999,99";
    }
    void fromDouble()
    {
        QFETCH(double, value);
        QFETCH(qint64, cents);
        QFETCH(QString, shown);

        const Money m(value);
        QCOMPARE(m.cents(), cents);
        QCOMPARE(m.toDouble(), double(cents) / 100.0);
        QCOMPARE(kq::core::formatFixed2(m), shown);
        // The format of the double rounds the same way as the amount.
        QCOMPARE(kq::core::formatFixed2(value), shown);
        QByteArray appended("|");
        QVERIFY(kq::core::appendFixed2(value, ",", &appended));
        QCOMPARE(QString::fromUtf8(appended), "|" + shown);
        QCOMPARE(Money(m.toDouble()), m);
    }

    // Amounts add exactly where the doubles they stand for do not.
    void arithmetic()
    {
        Money sum;
        double doubles = 0;
        for (int i = 0; i < 10; ++i) {
            sum += Money(0.1);
            doubles += 0.1;
        }
        QVERIFY(doubles != 1.0);
        QCOMPARE(sum, Money(1.0));
        QCOMPARE(sum.toDouble(), 1.0);
        QCOMPARE(Money(118.76).times(3), Money::fromCents(35628));
        QCOMPARE(Money(300) - Money(342.5), -Money(42.5));
        QVERIFY(Money(-0.01) < Money());
        QVERIFY(Money(0.004).isZero());
        QCOMPARE(kq::core::formatPlain(Money(342.5)), QString("342,5"));
        QCOMPARE(kq::core::formatCurrency(-Money(10.0)).replace(QChar(0xa0), ' '),
                 QString("-R$ 10,00"));
    }

    // Beyond any amount: the end of the range; not a number: zero.
    void outOfRange()
    {
        QCOMPARE(Money(1e300).cents(), std::numeric_limits<qint64>::max());
        QCOMPARE(Money(-std::numeric_limits<double>::infinity()).cents(),
                 std::numeric_limits<qint64>::min());
        QCOMPARE(Money(std::numeric_limits<double>::quiet_NaN()).cents(), qint64(0));
        // The report's digits stop below a trillion and at a non-number.
        QByteArray out;
        QVERIFY(!kq::core::appendFixed2(1e12, ",", &out));
        QVERIFY(!kq::core::appendFixed2(-999999999999.995, ",", &out));
        QVERIFY(!kq::core::appendFixed2(std::numeric_limits<double>::quiet_NaN(), ",", &out));
        QVERIFY(out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_money)
#include "tst_money.moc"
