// Reports on a server shared by several desks: a report file reaches no
// further than reading the office's tables, its query runs in a read-only
// transaction, and a read the server refuses is told as a refused read.

#include "data/database.h"
#include "data/dataerror.h"
#include "data/datafolder.h"
#include "data/rowstream.h"
#include "data/server.h"
#include "report/model/reportdefinition.h"
#include "platform/report/reportengine.h"
#include "report/model/reportquery.h"
#include "support/base_dialogs.h"
#include "support/base_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <libpq-fe.h>

using namespace kq::data;
using namespace kq::platform::report;
using namespace kq::report::model;

namespace {

ReportDefinition oneField(const QString &select, const QString &from)
{
    ReportDefinition d;
    d.title = QStringLiteral("Teste");
    d.select = select;
    d.from = from;
    d.columns = {{QStringLiteral("x"), QStringLiteral("X"), QString(), 10, QString(), QString()}};
    return d;
}

// A connection of another desk, held open.
PGconn *otherDesk(const ServerSettings &s)
{
    const QByteArray info = QStringLiteral("host='%1' port=%2 dbname='%3' user='%4'")
                                .arg(s.host)
                                .arg(s.port)
                                .arg(s.database, s.user)
                                .toUtf8();
    return PQconnectdb(info.constData());
}

bool alive(PGconn *c)
{
    PGresult *r = PQexec(c, "SELECT 1");
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return ok;
}

} // namespace

class tst_serverreports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KQ_SKIP_WITHOUT_SERVER();
        QVERIFY(m_server.isValid());
        QVERIFY(prepareServerDatabase(m_server.settings()));
        QVERIFY(m_dir.isValid());
        writeServerSettings(m_dir.path(), m_server.settings());
        m_path = dataFile(m_dir.path(), kDevolvidos);
        QCOMPARE(kq::test::serverValue(
                     m_server.settings(),
                     QStringLiteral("CREATE FUNCTION kq_grava() RETURNS int LANGUAGE sql AS "
                                    "$$ INSERT INTO destinos (cd_destino, ds_destino) VALUES "
                                    "('999', 'X') RETURNING 1 $$; "
                                    "CREATE FUNCTION kq_segredo() RETURNS int LANGUAGE sql AS "
                                    "$$ SELECT 1 $$; "
                                    "REVOKE EXECUTE ON FUNCTION kq_segredo() FROM PUBLIC")),
                 QString());
    }
    void cleanupTestCase() { closeAllDatabases(); }

    // A file that would end the other desks' sessions is refused before any
    // statement runs: the other desk goes on.
    void fileCannotEndOtherDesks()
    {
        kq::test::ScriptedDialogs dialogs;
        PGconn *desk = otherDesk(m_server.settings());
        const auto close = qScopeGuard([desk] { PQfinish(desk); });
        QVERIFY(alive(desk));
        QTemporaryDir dir;
        const QString rpt = dir.filePath(QStringLiteral("1_Sessoes.rpt"));
        QFile f(rpt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(oneField(QStringLiteral("pg_terminate_backend(pid) AS x"),
                         QStringLiteral("pg_stat_activity"))
                    .toJson());
        f.close();
        ReportEngine engine;
        engine.setDataFiles(0, m_path);
        engine.setReportFileName(rpt);
        QVERIFY(!engine.run());
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.lastText(),
                 QStringLiteral("O relatório \"%1\" não pôde ser lido: \"pg_stat_activity\" não "
                                "é uma tabela do sistema")
                     .arg(rpt));
        QVERIFY(alive(desk));
    }

    // The report's query runs in a read-only transaction: a function that
    // writes is refused there and nothing is written.
    void queryRunsReadOnly()
    {
        const kq::report::model::ReportQuery readOnly(
            oneField(QStringLiteral("current_setting('transaction_read_only') AS x"),
                     QStringLiteral("destinos")),
            QString(), {});
        const auto rows = readOnly.open(m_path);
        QVERIFY(rows->next());
        QCOMPARE(rows->value(0).toString(), QStringLiteral("on"));

        const kq::report::model::ReportQuery writes(
            oneField(QStringLiteral("kq_grava() AS x"), QStringLiteral("destinos")), QString(), {});
        try {
            const auto written = writes.open(m_path);
            while (written->next()) {
            }
            QFAIL("a report's query wrote");
        } catch (const DataError &e) {
            QCOMPARE(e.description(),
                     QStringLiteral("Uma leitura de registros não pode gravar no banco de dados."));
        }
        QCOMPARE(kq::test::serverValue(
                     m_server.settings(),
                     QStringLiteral("SELECT count(*) FROM destinos WHERE cd_destino = '999'")),
                 QStringLiteral("0"));
    }

    // A role that may read some of the tables: what it may not read is told
    // as a refused read, what it may not write as a refused write.
    void refusedReadToldAsRead()
    {
        const QString role = QStringLiteral("kq_leitor_%1").arg(QCoreApplication::applicationPid());
        QString why;
        QVERIFY2(kq::test::serverAdmin(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role), &why),
                 qPrintable(why));
        const auto dropRole = qScopeGuard([&] {
            closeAllDatabases();
            kq::test::serverValue(m_server.settings(),
                                  QStringLiteral("DROP OWNED BY %1").arg(role));
            kq::test::serverAdmin(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        });
        QCOMPARE(kq::test::serverValue(m_server.settings(),
                                       QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA "
                                                      "public TO %1; REVOKE SELECT ON usuarios "
                                                      "FROM %1")
                                           .arg(role)),
                 QString());
        ServerSettings reader = m_server.settings();
        reader.user = role;
        QTemporaryDir dir;
        writeServerSettings(dir.path(), reader);
        const QString path = dataFile(dir.path(), kDevolvidos);
        const QString read = QStringLiteral("O usuário não tem permissão de ler esses dados no "
                                            "banco de dados do servidor \"%1\". Peça a permissão "
                                            "ao responsável pelo servidor.")
                                 .arg(reader.name());
        auto failure = [](const std::function<void()> &step) {
            try {
                step();
            } catch (const DataError &e) {
                return e.description();
            }
            return QStringLiteral("(nenhuma falha)");
        };
        QCOMPARE(failure([&] {
                     const auto rows = RowStream::open(
                         path, QStringLiteral("SELECT kq_segredo() FROM destinos"));
                     while (rows->next()) {
                     }
                 }),
                 read);
        QCOMPARE(failure([&] { exec(path, QStringLiteral("SELECT usuario FROM usuarios")); }),
                 read);
        QCOMPARE(failure([&] { exec(path, QStringLiteral("SELECT count(*) FROM destinos")); }),
                 QStringLiteral("(nenhuma falha)"));
        QCOMPARE(failure([&] {
                     exec(path, QStringLiteral("INSERT INTO destinos (CD_destino) VALUES ('998')"));
                 }),
                 QStringLiteral("O usuário não tem permissão de gravar no banco de dados do "
                                "servidor \"%1\". Peça a permissão ao responsável pelo servidor.")
                     .arg(reader.name()));
    }

private:
    kq::test::ServerDatabase m_server;
    QTemporaryDir m_dir;
    QString m_path;
};

QTEST_MAIN(tst_serverreports)
#include "tst_serverreports.moc"
