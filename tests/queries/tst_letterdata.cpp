#include "data/database.h"
#include "data/datafolder.h"
#include "queries/rules/letterdata.h"
#include "support/base_folders.h"
#include "support/base_server.h"
#include "support/shell_agreement_fixture.h"

#include <QtTest>

using kq::core::Money;
using kq::data::exec;
using namespace kq::queries::rules;

namespace {

// A business database with one debtor, two cheques at one store and one
// agreement of three instalments.
struct Letters
{
    kq::test::TempFolders folders;
    QString db;

    Letters()
    {
        kq::data::prepareDataFolder(folders.dataFolder());
        db = folders.dataFile(kq::data::kDevolvidos);
        kq::test::addDebtor(db, QStringLiteral("00001"), QStringLiteral("ANA LIMA"));
        exec(db, QStringLiteral("UPDATE CLIENTES SET ds_endereco = 'RUA A, 1', ds_cidade = "
                                "'RECIFE', nr_documento = '123' WHERE CD_cliente = '00001'"));
        kq::test::addStore(db, QStringLiteral("001"), QStringLiteral("LOJA"), 3, 2, 10, 3, 2);
        kq::test::addCheque(db, QStringLiteral("0000000001"), QStringLiteral("00001"),
                            QStringLiteral("001"), QDate(2026, 3, 5), 150.0);
        kq::test::addCheque(db, QStringLiteral("0000000002"), QStringLiteral("00001"),
                            QStringLiteral("001"), QDate(2026, 3, 15), 1234.565);
        kq::test::addAgreement(db, QStringLiteral("00007"), QStringLiteral("00001"),
                               QStringLiteral("001"), 3, 118.76, QDate(2027, 1, 15));
        exec(db, QStringLiteral("UPDATE acordos SET vl_aberto = 2.675, vl_financiado = 356.28"));
    }
    void office() const
    {
        exec(db, QStringLiteral("UPDATE parametros SET ds_empresa = 'COBRA', ds_cidade = "
                                "'OLINDA', ds_prazo = '10 dias'"));
    }
    // The debtor's cheques with their document type, as the letter screen lists them.
    kq::data::RecordSource cheques(const QString &debtor) const
    {
        return {QStringLiteral("SELECT CLIENTES.NM_CLIENTE, DEVOLVIDOS.DT_DEPOSITO, "
                               "DEVOLVIDOS.VL_CHEQUE, DEVOLVIDOS.NR_DOCUMENTO, "
                               "documentos.DS_documento FROM (CLIENTES INNER JOIN DEVOLVIDOS "
                               "ON CLIENTES.CD_CLIENTE = DEVOLVIDOS.CD_CLIENTE) INNER JOIN "
                               "documentos ON DEVOLVIDOS.cd_documento = documentos.CD_documento "
                               "WHERE DEVOLVIDOS.CD_CLIENTE = ? ORDER BY DEVOLVIDOS.DT_DEPOSITO"),
                {debtor}};
    }
};

} // namespace

class tst_letterdata : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        KQ_SKIP_WITHOUT_SERVER();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    // The agreement, its debtor and the office; amounts as the letter shows
    // them, one never written as zero.
    void confession()
    {
        Letters l;
        l.office();
        const auto d = readConfissao(l.db, QStringLiteral("00007"));
        QVERIFY(d);
        QCOMPARE(d->vlAberto, Money::fromCents(268));
        QCOMPARE(d->vlParcela, Money::fromCents(11876));
        QCOMPARE(d->vlFinanciado, Money::fromCents(35628));
        QVERIFY(d->vlDesconto.isZero());
        QCOMPARE(d->nrParcelas.toInt(), 3);
        QCOMPARE(d->dt1Vencimento.toDate(), QDate(2027, 1, 15));
        QCOMPARE(d->nmCliente.toString(), QStringLiteral("ANA LIMA"));
        QCOMPARE(d->dsEndereco.toString(), QStringLiteral("RUA A, 1"));
        QVERIFY(!d->dsBairro.isValid());
        QCOMPARE(d->escritorio.empresa.toString(), QStringLiteral("COBRA"));
        QVERIFY(d->escritorio.telefone.toString().isEmpty());

        QVERIFY(!readConfissao(l.db, QStringLiteral("00008")));
    }

    // The debtor, the office and one line per cheque in the list's order.
    void letter()
    {
        Letters l;
        exec(l.db, QStringLiteral("DELETE FROM parametros"));
        const CartaDados d = readCarta(l.db, QStringLiteral("00001"), l.cheques("00001"));
        QCOMPARE(d.nmCliente.toString(), QStringLiteral("ANA LIMA"));
        QCOMPARE(d.dsCidade.toString(), QStringLiteral("RECIFE"));
        QCOMPARE(d.nrDocumento.toString(), QStringLiteral("123"));
        QVERIFY(!d.cdCep.isValid());
        // No parameters row: all Null.
        QVERIFY(!d.escritorio.empresa.isValid());
        QVERIFY(!d.escritorio.prazo.isValid());
        const QStringList lines = d.documentos.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3); // two lines and the end of the last
        QVERIFY2(lines[0].startsWith(QStringLiteral("CHEQUE")), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(QStringLiteral("05/03/2026 |       150,00 |ANA LIMA")),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(QStringLiteral("15/03/2026 |      1234,57 |")),
                 qPrintable(lines[1]));
        QVERIFY(lines[2].isEmpty());

        // A debtor that is not there: Null fields and no cheque.
        const CartaDados none = readCarta(l.db, QStringLiteral("00009"), l.cheques("00009"));
        QVERIFY(!none.nmCliente.isValid());
        QVERIFY(none.documentos.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_letterdata)
#include "tst_letterdata.moc"
