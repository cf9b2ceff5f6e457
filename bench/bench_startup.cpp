// Start to the first window (the login) over a large portfolio, with the
// check of the database files as built (in the background, writes held until
// it passes) beside the same start with the check waited for at opening, and
// the checks alone: SQLite's quick check (the baseline), the check before the
// first write (quick check and every index against its table) and the full
// check of --check-data. Each start is a process of its own.
//   bench_startup [cheques]      (default 1000000)

#include "collection/screens.h"
#include "cube/screens.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "data/integrity.h"
#include "core/paths.h"
#include "queries/screens.h"
#include "registers/screens.h"
#include "shell/screens.h"
#include "shell/startup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include <sqlite3.h>

using kq::data::exec;

namespace {

void generate(const QString &db, int cheques)
{
    kq::data::Transaction t(db);
    exec(db, QStringLiteral("INSERT INTO usuarios (CD_usuario, usuario, senha) "
                            "VALUES ('001', 'SUPERVISOR', '')"));
    exec(db, QStringLiteral(
                 "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000) "
                 "INSERT INTO CLIENTES (CD_cliente, nm_cliente, nr_documento) "
                 "SELECT printf('%05d', n), 'Cliente Ávila ' || n, printf('%011d', n * 7) "
                 "FROM c"));
    exec(db,
         QStringLiteral(
             "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < ?) "
             "INSERT INTO DEVOLVIDOS (CD_DEVOLVIDO, CD_CLIENTE, CD_LOJA, DT_VANTESCA, "
             "  DT_DEPOSITO, VL_CHEQUE, CD_SITUACAO, CD_DESTINO, CD_BANCO, CD_AGENCIA, "
             "  CD_CONTA, NR_CHEQUE, NM_EMITENTE, NR_DOCUMENTO, cd_ref, CD_ALINEA, "
             "  CD_documento, CD_chave) "
             "SELECT printf('%010d', n), printf('%05d', n % 5000 + 1), "
             "  printf('%03d', n % 40 + 1), date('2015-01-01', '+' || (n % 3650) || ' days'), "
             "  date('2015-01-01', '+' || (n % 3650) || ' days'), "
             "  10 + ((n * 104729) % 500000) / 100.0, '001', '001', '237', '01234', "
             "  printf('%012d', n % 99991), n, 'Émilio da Silva ' || (n % 5000), "
             "  printf('%011d', n % 7919), '01/2015', '11', '01', '23701234' || (n % 99991) "
             "FROM c"),
         {cheques});
    t.commit();
}

// The child: the program's start in the program folder `dir`; prints the
// milliseconds from its start to the first window shown and to the end of a
// first write, then closes the window.
int start(const QString &dir, bool foreground, int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    kq::shell::KqApplication app(argc, argv);
    kq::core::setProgramFolder(dir);
    if (foreground)
        kq::data::setCheckWaitAtOpen(-1);
    kq::shell::registerScreens();
    kq::registers::registerScreens();
    kq::collection::registerScreens();
    kq::queries::registerScreens();
    kq::cube::registerScreens();
    // The first window shown (the login): times it and a first write, then
    // closes it.
    struct FirstWindow : QObject
    {
        QElapsedTimer *since = nullptr;
        QString db;
        bool shown = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (shown || e->type() != QEvent::Show || !o->isWidgetType()
                || !static_cast<QWidget *>(o)->isWindow())
                return false;
            shown = true;
            std::printf("janela %lld\n", since->elapsed());
            {
                kq::data::Transaction t(db);
                exec(db, QStringLiteral("UPDATE parametros SET ds_empresa = 'Escritório'"));
                t.commit();
            }
            std::printf("escrita %lld\n", since->elapsed());
            std::fflush(stdout);
            QTimer::singleShot(0, static_cast<QWidget *>(o), &QWidget::close);
            return false;
        }
    } first;
    first.since = &sinceStart;
    first.db = kq::data::dataFile(dir + QStringLiteral("/dados"), kq::data::kDevolvidos);
    app.installEventFilter(&first);
    kq::shell::Main();
    app.removeEventFilter(&first);
    return first.shown ? 0 : 1;
}

double seconds(const QByteArray &out, const char *what)
{
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith(what))
            return line.mid(qstrlen(what) + 1).toDouble() / 1000;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--start") == 0)
        return start(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "foreground") == 0, argc,
                     argv);

    QCoreApplication app(argc, argv);
    const int cheques = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/dados");
    kq::data::prepareDataFolder(data);
    const QString db = kq::data::dataFile(data, kq::data::kDevolvidos);
    QElapsedTimer t;
    t.start();
    generate(db, cheques);
    kq::data::closeAllDatabases();
    std::printf("generated %d cheques in %.1f s (%.0f MB)\n", cheques, t.elapsed() / 1000.0,
                QFile(db).size() / 1048576.0);
    QFile ini(dir.path() + QStringLiteral("/sys.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write((data + QStringLiteral("\r\n")).toUtf8());
    ini.close();

    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(db).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        // The quick check compares no keys: any order stands in for the program's.
        sqlite3_create_collation(raw, "PTBR", SQLITE_UTF8, nullptr,
                                 [](void *, int na, const void *a, int nb, const void *b) {
                                     const int c = std::memcmp(a, b, size_t(qMin(na, nb)));
                                     return c != 0 ? c : na - nb;
                                 });
        t.restart();
        const int rc = sqlite3_exec(raw, "PRAGMA quick_check", nullptr, nullptr, nullptr);
        std::printf("PRAGMA quick_check of devolvidos.mdb alone (baseline): %.3f s%s\n",
                    t.elapsed() / 1000.0, rc == SQLITE_OK ? "" : " (FAILED)");
        sqlite3_close(raw);
    }
    using Depth = kq::data::CheckDepth;
    for (const Depth depth : {Depth::BeforeWrite, Depth::Full}) {
        t.restart();
        const kq::data::FileCheck check = kq::data::checkDatabaseFile(db, depth);
        std::printf("%s of devolvidos.mdb alone: %.3f s (%s)\n",
                    depth == Depth::Full ? "full check (--check-data)"
                                         : "check before the first write (quick and indexes)",
                    t.elapsed() / 1000.0,
                    check.result == kq::data::FileCheck::Result::Sound ? "sound" : "NOT SOUND");
    }

    auto run = [&](const char *mode) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--start"), dir.path(), QString::fromLatin1(mode)});
        p.waitForFinished(120000);
        return p.readAllStandardOutput();
    };
    double best[2][2] = {{1e9, 1e9}, {1e9, 1e9}};
    for (int round = 0; round < 3; ++round) {
        for (int m = 0; m < 2; ++m) {
            const QByteArray out = run(m == 0 ? "foreground" : "background");
            const double window = seconds(out, "janela");
            const double write = seconds(out, "escrita");
            if (window < 0) {
                std::printf("start failed: %s\n", out.constData());
                return 1;
            }
            best[m][0] = qMin(best[m][0], window);
            best[m][1] = qMin(best[m][1], write);
        }
    }
    std::printf("start to first window, best of 3:\n");
    std::printf("  check waited for at opening (baseline): %.3f s, first write at %.3f s\n",
                best[0][0], best[0][1]);
    std::printf("  check in the background (as built):     %.3f s, first write at %.3f s\n",
                best[1][0], best[1][1]);
    const bool ok = best[1][0] <= 1.0;
    std::printf("%s: start to first window %s 1 s\n", ok ? "OK" : "FAILED",
                ok ? "at or under" : "over");
    return ok ? 0 : 1;
}
