// Numbers read from the server and saved back through the screens keep their
// decimals on a desk in Portuguese: CTest runs this test under pt_BR.UTF-8,
// where the C library reads "2.5" as 2.

#include "collection/screens.h"
#include "data/database.h"
#include "data/server.h"
#include "platform/grid/gridex.h"
#include "platform/screenregistry.h"
#include "queries/screens.h"
#include "registers/screens.h"
#include "support/base_screens.h"
#include "support/base_server.h"
#include "support/shell_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <clocale>

using kq::platform::ScreenRegistry;
using kq::platform::grid::GridEX;

namespace {

const QString kStore = QStringLiteral(
    "INSERT INTO lojas (CD_loja, DS_loja, vl_jurospraticado) VALUES ('001', 'LOJA NORTE', 2.5)");
// A store, a debtor and a cheque of 203.67.
const QString kCheque
    = kStore
      + QStringLiteral(";INSERT INTO CLIENTES (CD_cliente, nm_cliente) VALUES ('00001', 'ANA "
                       "PAULA');INSERT INTO DEVOLVIDOS (CD_DEVOLVIDO, CD_CLIENTE, CD_LOJA, "
                       "CD_SITUACAO, CD_DESTINO, CD_documento, DT_DEPOSITO, VL_CHEQUE, CD_BANCO, "
                       "CD_AGENCIA, CD_CONTA, NR_CHEQUE, CD_ALINEA) VALUES ('0000000001', "
                       "'00001', '001', '001', '001', '01', '2025-02-10', 203.67, '237', '1234', "
                       "'1234567', '000101', '11')");

void execAll(const QString &path, const QString &statements)
{
    for (const QString &sql : statements.split(QLatin1Char(';')))
        kq::data::exec(path, sql);
}

// Makes a row of the grid current by a click on it.
bool clickRow(GridEX *grid, int row)
{
    QTreeView *view = grid->view();
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    const QRect r = view->visualRect(index);
    if (!r.isValid())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    return grid->currentRow() == row;
}

} // namespace

class tst_servernumbers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KQ_SKIP_WITHOUT_SERVER();
        if (!kq::test::serverRun())
            QSKIP("teste do servidor");
        // The process reads numbers with a decimal comma, as an office's desk does.
        QVERIFY2(QByteArray(std::localeconv()->decimal_point) == ",",
                 "the locale pt_BR.UTF-8 is not in force (scripts/install-deps.sh)");
        kq::registers::registerScreens();
        kq::collection::registerScreens();
        kq::queries::registerScreens();
    }

    // The cheque query shows the cheque's cents.
    void chequeQueryShowsTheCents()
    {
        kq::test::ShellFixture shell;
        execAll(shell.devolvidos(), kCheque);
        QWidget *w = ScreenRegistry::instance().show(QStringLiteral("fconsultas1"));
        QVERIFY(w);
        auto *grid = kq::test::ctl<GridEX>(w, "GridEX1");
        QCOMPARE(grid->recordCount(), 1);
        const int row = grid->findRow(3, QStringLiteral("0000000001"));
        QVERIFY(row >= 0);
        QCOMPARE(grid->textAt(row, 6), QStringLiteral("R$ 203,67"));
        kq::test::shot(w, QStringLiteral("servidor-fconsultas1"));
        QVERIFY2(shell.dialogs.messages.isEmpty(), qPrintable(shell.dialogs.lastText()));
    }

    // A record shown from the server has its decimals, and "Alterar" writes
    // them back as they were.
    void savedBackUnchanged_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("keyColumn");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("numberBox");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typedBox");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typedStored");

        QTest::newRow("Tabela de Empresas: juros 2,5")
            << "flojas" << kStore << 1 << "001"
            << "vl_juros"
            << "2,5"
            << "nr_telefone"
            << "8133334444"
            << "SELECT vl_jurospraticado FROM lojas WHERE cd_loja = '001'"
            << "SELECT nr_telefone FROM lojas WHERE cd_loja = '001'";
        QTest::newRow("Lançamento de Cheques: valor 203,67")
            << "flancheques" << kCheque << 3 << "0000000001"
            << "VL_CHEQUE"
            << "203,67"
            << "NM_EMITENTE"
            << "EMITENTE NOVO"
            << "SELECT vl_cheque FROM devolvidos WHERE cd_devolvido = '0000000001'"
            << "SELECT nm_emitente FROM devolvidos WHERE cd_devolvido = '0000000001'";
        QTest::newRow("Correção Monetária: fator 1,05748")
            << "fcorrecao"
            << "INSERT INTO correcao (cd_ref, fator, ano) VALUES ('2025/02', 1.05748, '2025')" << 3
            << "2025/02"
            << "fator"
            << "1,05748"
            << ""
            << ""
            << "SELECT fator FROM correcao WHERE cd_ref = '2025/02'"
            << "";
    }

    void savedBackUnchanged()
    {
        QFETCH(QString, screen);
        QFETCH(QString, rows);
        QFETCH(int, keyColumn);
        QFETCH(QString, key);
        QFETCH(QString, numberBox);
        QFETCH(QString, shown);
        QFETCH(QString, typedBox);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, typedStored);

        kq::test::ShellFixture shell;
        const kq::data::ServerSettings server
            = *kq::data::readServerSettings(shell.folders.dataFolder());
        execAll(shell.devolvidos(), rows);
        const QString before = kq::test::serverValue(server, stored);

        QWidget *w = ScreenRegistry::instance().show(screen);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *grid = kq::test::ctl<GridEX>(w, "GridEX1");
        const int row = grid->findRow(keyColumn, key);
        QVERIFY2(row >= 0, qPrintable(key));
        QVERIFY(clickRow(grid, row));
        const QByteArray boxName = numberBox.toLatin1();
        QCOMPARE(kq::test::ctl<QLineEdit>(w, boxName.constData())->text(), shown);
        kq::test::shot(w, QStringLiteral("servidor-") + screen);
        if (!typedBox.isEmpty()) {
            const QByteArray typedName = typedBox.toLatin1();
            auto *box = kq::test::ctl<QLineEdit>(w, typedName.constData());
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, typed);
        }
        auto *alterar = kq::test::ctl<QAbstractButton>(w, "alterar");
        QTest::mouseClick(alterar, Qt::LeftButton, {}, alterar->rect().center());
        QVERIFY2(shell.dialogs.messages.isEmpty(), qPrintable(shell.dialogs.lastText()));
        if (!typedStored.isEmpty())
            QCOMPARE(kq::test::serverValue(server, typedStored), typed);
        QCOMPARE(kq::test::serverValue(server, stored), before);
        QCOMPARE(before, shown.replace(QLatin1Char(','), QLatin1Char('.')));
    }
};

QTEST_MAIN(tst_servernumbers)
#include "tst_servernumbers.moc"
