// The server connection as given on the command line: each parameter once,
// no password and nothing the program does not set itself.

#include "data/server.h"

#include <QtTest>

using kq::data::ServerSettings;

class tst_connectiontext : public QObject
{
    Q_OBJECT
private slots:
    void refused_data();
    void refused();
    void read_data();
    void read();
};

void tst_connectiontext::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    const QString twice = QStringLiteral("o parâmetro \"%1\" aparece mais de uma vez");
    QTest::newRow("host twice") << "host=servidor dbname=vantesca host=outro" << twice.arg("host");
    QTest::newRow("host and hostaddr")
        << "host=servidor hostaddr=10.0.0.9 dbname=vantesca" << twice.arg("host");
    QTest::newRow("dbname twice") << "host=servidor dbname=vantesca dbname=postgres"
                                  << twice.arg("dbname");
    QTest::newRow("port twice") << "host=servidor port=5432 dbname=vantesca port=6543"
                                << twice.arg("port");
    QTest::newRow("user twice, quoted")
        << "host=servidor dbname=vantesca user=ana user='bia'" << twice.arg("user");
    QTest::newRow("a password") << "host=servidor dbname=vantesca password=x"
                                << "a senha não vai na conexão: use o arquivo ~/.pgpass ou "
                                   "digite-a ao abrir o programa";
    QTest::newRow("options") << "host=servidor dbname=vantesca options='-c x=1'"
                             << "parâmetro desconhecido: \"options\"";
}

void tst_connectiontext::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, why);
    QString error;
    QVERIFY(!kq::data::parseServerConnection(text, &error));
    QCOMPARE(error, why);
}

void tst_connectiontext::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("user");
    QTest::newRow("keywords") << "host=servidor port=5433 dbname=vantesca user=ana"
                              << "servidor:5433/vantesca"
                              << "ana";
    QTest::newRow("any order, hostaddr") << "dbname=vantesca hostaddr=10.0.0.9"
                                         << "10.0.0.9:5432/vantesca"
                                         << "";
    QTest::newRow("address") << "postgresql://ana@servidor:5433/vantesca"
                             << "servidor:5433/vantesca"
                             << "ana";
}

void tst_connectiontext::read()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, user);
    QString error;
    const std::optional<ServerSettings> s = kq::data::parseServerConnection(text, &error);
    QVERIFY2(s, qPrintable(error));
    QCOMPARE(s->name(), name);
    QCOMPARE(s->user, user);
}

QTEST_GUILESS_MAIN(tst_connectiontext)
#include "tst_connectiontext.moc"
