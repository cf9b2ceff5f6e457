// Report files are data that anyone with the folder can drop in: their SQL
// texts may only read the office's own tables, never the users' passwords,
// and their reading never writes.

#include "data/database.h"
#include "data/dataerror.h"
#include "data/rowstream.h"
#include "report/model/reportdefinition.h"
#include "platform/report/reportdocument.h"
#include "platform/report/reportengine.h"
#include "support/base_data.h"
#include "support/base_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kq::platform::report;
using namespace kq::report::model;

namespace {

struct Parts
{
    QString fields;
    QString tables;
    QString filter;
    QString order;
    QString group;
};

ReportDefinition definition(const Parts &p)
{
    ReportDefinition d;
    d.title = QStringLiteral("Teste");
    d.select = p.fields;
    d.from = p.tables;
    d.filter = p.filter;
    d.orderBy = p.order;
    d.columns = {{QStringLiteral("x"), QStringLiteral("X"), QString(), 10, QString(), QString()}};
    if (!p.group.isEmpty())
        d.groups = {{p.group, QStringLiteral("Grupo"), QString()}};
    return d;
}

} // namespace

Q_DECLARE_METATYPE(Parts)

namespace {

const QString kCheques
    = QStringLiteral("DEVOLVIDOS INNER JOIN LOJAS ON LOJAS.CD_LOJA = DEVOLVIDOS.CD_LOJA");

} // namespace

class tst_reportfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { kq::data::closeAllDatabases(); }
    void refused_data();
    void refused();
    void refusedByTheLauncher();
    void accepted_data();
    void accepted();
    void formulaCannotNameThePassword();
    void readingNeverWrites();

private:
    QString writeFile(const ReportDefinition &d);
    kq::test::TempDataFolder m_folder;
    QTemporaryDir m_dir;
    int m_files = 0;
};

void tst_reportfiles::initTestCase()
{
    const QString db = m_folder.devolvidos();
    kq::data::exec(db, QStringLiteral("INSERT INTO lojas (CD_loja, DS_loja) VALUES "
                                      "('001', 'LOJA AZUL'), ('002', 'LOJA VERDE')"));
    kq::data::exec(db, QStringLiteral("INSERT INTO CLIENTES (CD_cliente, nm_cliente) VALUES "
                                      "('00001', 'ANA'), ('00002', 'BIA')"));
    kq::data::exec(db, QStringLiteral("INSERT INTO DEVOLVIDOS (CD_DEVOLVIDO, CD_CLIENTE, CD_LOJA, "
                                      "DT_DEPOSITO, VL_CHEQUE) VALUES "
                                      "('0000000001', '00001', '001', '2026-03-01', 100.5), "
                                      "('0000000002', '00002', '002', '2026-04-02', 20)"));
    kq::data::exec(db, QStringLiteral("INSERT INTO usuarios (CD_usuario, usuario, senha) VALUES "
                                      "('001', 'ANA', '$argon2id$segredo')"));
}

QString tst_reportfiles::writeFile(const ReportDefinition &d)
{
    const QString path = m_dir.filePath(QStringLiteral("1_Teste%1.rpt").arg(++m_files));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(d.toJson()) < 0)
        return QString();
    return path;
}

void tst_reportfiles::refused_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<QString>("says");
    const QString function = QStringLiteral("a função \"%1\" não é permitida em \"%2\"");
    const QString password
        = QStringLiteral("a senha dos usuários não pode ser lida por um relatório (em \"%1\")");
    const QString notAllowed = QStringLiteral("\"%1\" não é permitido em \"%2\"");
    QTest::newRow("ending the other desks' sessions")
        << Parts{"pg_terminate_backend(pid)", "pg_stat_activity", "", "", ""}
        << QStringLiteral("\"pg_stat_activity\" não é uma tabela do sistema");
    QTest::newRow("a server function over an office table")
        << Parts{"DEVOLVIDOS.CD_DEVOLVIDO, pg_terminate_backend(1)", "DEVOLVIDOS", "", "", ""}
        << function.arg("pg_terminate_backend", "campos");
    QTest::newRow("a server file")
        << Parts{"upper(pg_read_file('/etc/hostname'))", "DEVOLVIDOS", "", "", ""}
        << function.arg("pg_read_file", "campos");
    QTest::newRow("a function in the group")
        << Parts{"LOJAS.DS_LOJA", kCheques, "", "", "current_setting('data_directory')"}
        << function.arg("current_setting", "grupos");
    QTest::newRow("a sub-query in the filter")
        << Parts{"DEVOLVIDOS.CD_DEVOLVIDO", "DEVOLVIDOS",
                 "DEVOLVIDOS.CD_CLIENTE IN (SELECT usuario FROM usuarios)", "", ""}
        << notAllowed.arg("SELECT", "filtro");
    QTest::newRow("a sub-query among the tables")
        << Parts{"x", "(SELECT senha AS x FROM usuarios)", "", "", ""}
        << notAllowed.arg("SELECT", "tabelas");
    QTest::newRow("another statement after the order")
        << Parts{"DEVOLVIDOS.CD_DEVOLVIDO", "DEVOLVIDOS", "", "1; DELETE FROM DEVOLVIDOS", ""}
        << notAllowed.arg(";", "ordem");
    QTest::newRow("a union") << Parts{"CD_DEVOLVIDO", "DEVOLVIDOS UNION SELECT senha FROM usuarios",
                                      "", "", ""}
                             << notAllowed.arg("UNION", "tabelas");
    QTest::newRow("a comment hiding the rest")
        << Parts{"CD_DEVOLVIDO", "DEVOLVIDOS", "VL_CHEQUE > 0 --", "", ""}
        << notAllowed.arg("--", "filtro");
    QTest::newRow("a quoted name")
        << Parts{"\"senha\"", "usuarios", "", "", ""} << notAllowed.arg("\"", "campos");
    QTest::newRow("a backslash in a text")
        << Parts{"CD_DEVOLVIDO", "DEVOLVIDOS", "NM_EMITENTE = 'a\\'", "", ""}
        << notAllowed.arg("'a\\'", "filtro");
    QTest::newRow("a column of no table read")
        << Parts{"DEVOLVIDOS.CD_DEVOLVIDO, CLIENTES.NM_CLIENTE", "DEVOLVIDOS", "", "", ""}
        << QStringLiteral(
               "\"CLIENTES.NM_CLIENTE\" não é um campo das tabelas do relatório (em \"campos\")");
    QTest::newRow("a server variable")
        << Parts{"CD_DEVOLVIDO, current_user", "DEVOLVIDOS", "", "", ""}
        << QStringLiteral("\"current_user\" não é um campo das tabelas do relatório (em "
                          "\"campos\")");
    QTest::newRow("nested past any report")
        << Parts{"CD_DEVOLVIDO", "DEVOLVIDOS",
                 QString(5000, u'(') + "VL_CHEQUE > " + QStringLiteral("- ").repeated(5000) + "1"
                     + QString(5000, u')'),
                 "", ""}
        << QStringLiteral("\"filtro\" é complexo demais");
    QTest::newRow("signs past any report")
        << Parts{"CD_DEVOLVIDO", "DEVOLVIDOS",
                 "VL_CHEQUE > " + QStringLiteral("- ").repeated(5000) + "1", "", ""}
        << QStringLiteral("\"filtro\" é complexo demais");
    QTest::newRow("a whole row under a column's name")
        << Parts{"nm_cliente", "CLIENTES, usuarios AS nm_cliente", "", "", ""}
        << QStringLiteral("\"nm_cliente\" não é um campo das tabelas do relatório (em \"campos\")");
    QTest::newRow("the passwords")
        << Parts{"usuario, senha", "usuarios", "", "", ""} << password.arg("campos");
    QTest::newRow("the passwords, qualified")
        << Parts{"usuarios.usuario, usuarios.senha", "usuarios", "", "", ""}
        << password.arg("campos");
    QTest::newRow("the passwords under another name")
        << Parts{"u.usuario, u.senha AS x", "usuarios AS u", "", "", ""} << password.arg("campos");
    QTest::newRow("every field of the users")
        << Parts{"*", "usuarios", "", "", ""} << password.arg("campos");
    QTest::newRow("every field of the users, joined")
        << Parts{"DEVOLVIDOS.CD_DEVOLVIDO, u.*", "DEVOLVIDOS, usuarios u", "", "", ""}
        << password.arg("campos");
    QTest::newRow("the passwords in the filter")
        << Parts{"usuario", "usuarios", "senha LIKE '$argon2id$s%'", "", ""}
        << password.arg("filtro");
    QTest::newRow("the passwords in the order")
        << Parts{"usuario", "usuarios", "", "substr(senha, 20, 1)", ""} << password.arg("ordem");
    QTest::newRow("the passwords behind a field's name in the order")
        << Parts{"usuario AS senha", "usuarios", "",
                 "CASE WHEN substr(senha, 1, 1) = 'a' THEN 0 ELSE 1 END, usuario", ""}
        << password.arg("ordem");
}

// The file is refused with its name, before any statement runs.
void tst_reportfiles::refused()
{
    QFETCH(Parts, parts);
    QFETCH(QString, says);
    const QString path = writeFile(definition(parts));
    QString error;
    QVERIFY(!ReportDefinition::load(path, &error));
    QCOMPARE(error, QStringLiteral("O relatório \"%1\" não pôde ser lido: %2").arg(path, says));
}

// Through the launcher's engine: told, and no report window opens.
void tst_reportfiles::refusedByTheLauncher()
{
    kq::test::ScriptedDialogs dialogs;
    const QString path
        = writeFile(definition({"usuarios.usuario, usuarios.senha", "usuarios", "", "", ""}));
    ReportEngine engine;
    engine.setDataFiles(0, m_folder.devolvidos());
    engine.setReportFileName(path);
    QVERIFY(!engine.run());
    QVERIFY(!engine.preview());
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.lastText().startsWith(QStringLiteral("O relatório \"%1\"").arg(path)),
             qPrintable(dialogs.lastText()));
    QVERIFY(!dialogs.lastText().contains(QStringLiteral("argon2")));
}

void tst_reportfiles::accepted_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<QStringList>("rows"); // the first field of each row
    QTest::newRow("aliases, outer and bracketed joins")
        << Parts{"l.DS_LOJA AS x, c.nm_cliente cliente",
                 "(DEVOLVIDOS d INNER JOIN LOJAS AS l ON l.CD_LOJA = d.CD_LOJA) LEFT OUTER JOIN "
                 "CLIENTES c ON c.CD_CLIENTE = d.CD_CLIENTE",
                 "", "x DESC", ""}
        << QStringList{"LOJA VERDE", "LOJA AZUL"};
    QTest::newRow("the operators")
        << Parts{"CASE WHEN VL_CHEQUE >= 100 THEN 'alto' ELSE 'baixo' END AS x", "DEVOLVIDOS",
                 "(CD_LOJA IN ('001', '002') OR NOT CD_LOJA <> '003') AND DT_DEPOSITO BETWEEN "
                 "'2026-01-01' AND '2026-12-31' AND CD_CLIENTE LIKE '0%' AND VL_CHEQUE IS NOT "
                 "NULL AND VL_CHEQUE * 2 + 1 - 1 / 1 > -1",
                 "VL_CHEQUE", ""}
        << QStringList{"baixo", "alto"};
    QTest::newRow("the plain functions")
        << Parts{"upper(substr(coalesce(LOJAS.DS_LOJA, '-'), 1, 4)) || ' ' || "
                 "datepart('m', DEVOLVIDOS.DT_DEPOSITO) AS x",
                 kCheques, "length(trim(LOJAS.DS_LOJA)) > abs(-1)", "LOJAS.DS_LOJA", ""}
        << QStringList{"LOJA 3", "LOJA 4"};
    QTest::newRow("the users' names")
        << Parts{"usuario AS x", "usuarios", "", "", ""} << QStringList{"ANA"};
}

// What a report may read runs on the engine as written.
void tst_reportfiles::accepted()
{
    QFETCH(Parts, parts);
    QFETCH(QStringList, rows);
    QString error;
    const auto def = ReportDefinition::load(writeFile(definition(parts)), &error);
    QVERIFY2(def, qPrintable(error));
    const auto doc = ReportDocument::open(*def, m_folder.devolvidos(), QString(), &error);
    QVERIFY2(doc, qPrintable(error));
    doc->readAll();
    QCOMPARE(doc->recordCount(), rows.size());
    const auto read = kq::data::RowStream::open(
        m_folder.devolvidos(),
        QStringLiteral("SELECT %1 FROM %2%3%4")
            .arg(def->select, def->from,
                 def->filter.isEmpty() ? QString() : " WHERE " + def->filter,
                 def->orderBy.isEmpty() ? QString() : " ORDER BY " + def->orderBy));
    QStringList got;
    while (read->next())
        got << read->value(0).toString();
    QCOMPARE(got, rows);
}

// The selection formula names no password either.
void tst_reportfiles::formulaCannotNameThePassword()
{
    const ReportDefinition def = definition({"usuario AS x", "usuarios", "", "", ""});
    QString error;
    const auto doc = ReportDocument::open(def, m_folder.devolvidos(),
                                          QStringLiteral("{usuarios.senha} = 'x'"), &error);
    QVERIFY(!doc);
    QVERIFY2(error.contains(QStringLiteral("campo desconhecido {usuarios.senha}")),
             qPrintable(error));
}

// The rows a report, a grid or the cube read come from a statement that
// cannot write: one that would is refused and nothing changes.
void tst_reportfiles::readingNeverWrites()
{
    const QString db = m_folder.devolvidos();
    for (const QString &sql :
         {QStringLiteral("DELETE FROM lojas"),
          QStringLiteral("UPDATE lojas SET DS_loja = 'X' RETURNING DS_loja"),
          QStringLiteral("INSERT INTO destinos (CD_destino) VALUES ('999') RETURNING 1")}) {
        try {
            const auto rows = kq::data::RowStream::open(db, sql);
            while (rows->next()) {
            }
            QFAIL(qPrintable(sql + QStringLiteral(": ran")));
        } catch (const kq::data::DataError &e) {
            QVERIFY2(!e.description().isEmpty(), qPrintable(sql));
        }
    }
    QCOMPARE(kq::test::rowCount(db, QStringLiteral("lojas")), 2);
    QCOMPARE(kq::data::scalar(db, QStringLiteral("SELECT count(*) FROM lojas WHERE DS_loja = 'X'"))
                 .toInt(),
             0);
    QCOMPARE(kq::test::rowCount(db, QStringLiteral("destinos")), 1);
}

QTEST_MAIN(tst_reportfiles)
#include "tst_reportfiles.moc"
