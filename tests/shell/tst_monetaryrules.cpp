#include "core/money.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "shell/rules/correction.h"
#include "shell/rules/monetaryupdate.h"
#include "support/base_folders.h"
#include "support/base_server.h"

#include <QtTest>

using kq::core::Money;
using kq::data::exec;
using namespace kq::shell::rules;

namespace {

// A business database of a new data folder (on the test server in a server run).
struct Devolvidos
{
    kq::test::TempFolders folders;
    QString db;

    Devolvidos()
    {
        kq::data::prepareDataFolder(folders.dataFolder());
        db = folders.dataFile(kq::data::kDevolvidos);
    }
    void factor(const QString &month, double value) const
    {
        exec(db, QStringLiteral("INSERT INTO correcao (cd_ref, fator, ano) VALUES (?, ?, ?)"),
             {month, value, month.left(4)});
    }
    void cheque(int key, const QDate &deposit, double value) const
    {
        exec(db,
             QStringLiteral("INSERT INTO DEVOLVIDOS (CD_DEVOLVIDO, DT_DEPOSITO, VL_CHEQUE) "
                            "VALUES (?, ?, ?)"),
             {QStringLiteral("%1").arg(key, 10, 10, QLatin1Char('0')), deposit, value});
    }
    double updated(int key) const
    {
        return kq::data::scalar(db,
                                QStringLiteral("SELECT vl_atualizado FROM DEVOLVIDOS "
                                               "WHERE CD_DEVOLVIDO = ?"),
                                {QStringLiteral("%1").arg(key, 10, 10, QLatin1Char('0'))})
            .toDouble();
    }
};

// Face values at and around half cents, negative ones and eleven-digit ones.
const QList<double> kValues
    = {0.005,  0.285,         1.005,        2.675, -2.675, 1234.565,      9999.995,
       -0.125, 123456789.125, 987654321.99, 0.1,   1e-12,  99999999999.5, -98765432109.87};

} // namespace

class tst_monetaryrules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KQ_SKIP_WITHOUT_SERVER(); }

    // The engine's own rounding of a value to the cent, as the server's
    // statement writes it, gives the amount's cents.
    void sqlRoundingIsTheAmounts()
    {
        Devolvidos d;
        const QString sql
            = QStringLiteral("SELECT %1 FROM (SELECT CAST(? AS double precision) AS x) v")
                  .arg(kq::core::roundedCentsSql(QStringLiteral("v.x")));
        for (const double v : kValues) {
            for (const double scaled : {v, v * 1.25, v / 1.2 * 1.5}) {
                const double rounded = kq::data::scalar(d.db, sql, {scaled}).toDouble();
                QVERIFY2(rounded == Money(scaled).toDouble(),
                         qPrintable(QStringLiteral("%1: %2, the amount %3")
                                        .arg(scaled, 0, 'g', 17)
                                        .arg(rounded, 0, 'g', 17)
                                        .arg(Money(scaled).toDouble(), 0, 'g', 17)));
            }
        }
    }

    // Every corrected value stored is the amount of the unrounded correction.
    void storedValuesAreAmounts()
    {
        Devolvidos d;
        d.factor(QStringLiteral("2005/01"), 1.2);
        d.factor(QStringLiteral("2005/02"), 0.8);
        d.factor(QStringLiteral("2005/03"), 1.5);
        const QList<QPair<QDate, double>> deposits
            = {{QDate(2005, 1, 10), 1.2}, {QDate(2005, 2, 28), 0.8}, {QDate(2005, 3, 1), 1.5}};
        int key = 0;
        for (const double v : kValues) {
            for (const auto &deposit : deposits)
                d.cheque(++key, deposit.first, v);
        }
        const MonetaryUpdateResult result = atualizarValoresBanco(d.db);
        QCOMPARE(result.newestMonth, QStringLiteral("2005/03"));
        QCOMPARE(result.uncorrected, 0);
        key = 0;
        for (const double v : kValues) {
            for (const auto &deposit : deposits) {
                const Money expected(correctedByFactors(v, deposit.second, 1.5));
                const double stored = d.updated(++key);
                QVERIFY2(stored == expected.toDouble(),
                         qPrintable(QStringLiteral("%1 from %2: %3, expected %4")
                                        .arg(v, 0, 'g', 17)
                                        .arg(deposit.second)
                                        .arg(stored, 0, 'g', 17)
                                        .arg(expected.toDouble(), 0, 'g', 17)));
            }
        }
    }

    // A run refused before it writes says why, in the user's words.
    void refusals_data()
    {
        QTest::addColumn<QList<double>>("factors"); // of 2005/01 and 2005/03; none: empty table
        QTest::addColumn<QString>("expected");
        QTest::newRow("no factor") << QList<double>{} << "não tem nenhum fator";
        QTest::newRow("zero newest") << QList<double>{1.2, 0.0} << "(2005/03) é zero";
    }
    void refusals()
    {
        QFETCH(QList<double>, factors);
        QFETCH(QString, expected);
        Devolvidos d;
        if (!factors.isEmpty()) {
            d.factor(QStringLiteral("2005/01"), factors[0]);
            d.factor(QStringLiteral("2005/03"), factors[1]);
        }
        d.cheque(1, QDate(2005, 1, 7), 100.0);
        try {
            atualizarValoresBanco(d.db);
            QFAIL("the run was not refused");
        } catch (const MonetaryUpdateRefused &refused) {
            QVERIFY2(refused.message().contains(expected), qPrintable(refused.message()));
            QVERIFY(refused.message().endsWith(QStringLiteral("Nenhum valor foi atualizado.")));
        }
        QVERIFY(kq::data::scalar(d.db, QStringLiteral("SELECT vl_atualizado FROM DEVOLVIDOS"))
                    .isNull());
    }

    // A step that says stop undoes the run whole.
    void cancelledRunWritesNothing()
    {
        Devolvidos d;
        d.factor(QStringLiteral("2005/01"), 1.2);
        d.cheque(1, QDate(2005, 1, 7), 100.0);
        QVERIFY_THROWS_EXCEPTION(MonetaryUpdateCancelled,
                                 atualizarValoresBanco(d.db, [](qint64, qint64) { return false; }));
        QVERIFY(kq::data::scalar(d.db, QStringLiteral("SELECT vl_atualizado FROM DEVOLVIDOS"))
                    .isNull());
    }
};

QTEST_GUILESS_MAIN(tst_monetaryrules)
#include "tst_monetaryrules.moc"
