// Start to the first window (the login) and to the first write allowed over
// a large portfolio, from the launch of the process: on a file changed since
// its last sound check (the quick check and every index against its table
// before the first write) and on a file unchanged since (the quick check
// alone; the indexes compared after the window shows). Beside them, in the
// same run, the program as it was (another build's bench_startup, given by
// --baseline), and the checks alone: SQLite's quick check, the check before
// the first write and the full check of --check-data. Each start is a
// process of its own; figures are medians of the rounds.
//   bench_startup [cheques] [--rounds N] [--baseline OLD_BENCH_STARTUP]
//   (default 1000000 cheques, 5 rounds)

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

#include <algorithm>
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
    std::printf("inicio %lld\n", sinceStart.msecsSinceReference());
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

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

QByteArray load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

// One start of `program` in the program folder `dir`: the seconds from its
// launch to its first window and to its first write (-1 when it failed). A
// child that does not say when its main began (an older build) is given the
// launch time of the last child that did.
struct Start
{
    double window = -1;
    double write = -1;
};

Start startOnce(const QString &program, const QString &dir, double *launch)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    const qint64 launched = clock.msecsSinceReference();
    p.start(program, {QStringLiteral("--start"), dir, QStringLiteral("background")});
    p.waitForFinished(300000);
    const QByteArray out = p.readAllStandardOutput();
    const double began = seconds(out, "inicio");
    if (began >= 0)
        *launch = began - launched / 1000.0;
    Start s;
    if (seconds(out, "janela") < 0) {
        std::printf("start failed: %s\n", out.constData());
        return s;
    }
    s.window = *launch + seconds(out, "janela");
    s.write = *launch + seconds(out, "escrita");
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--start") == 0)
        return start(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "foreground") == 0, argc,
                     argv);

    QCoreApplication app(argc, argv);
    int cheques = 1000000;
    int rounds = 5;
    QString baseline;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = QByteArray(argv[++i]).toInt();
        else if (qstrcmp(argv[i], "--baseline") == 0 && i + 1 < argc)
            baseline = QString::fromLocal8Bit(argv[++i]);
        else
            cheques = QByteArray(argv[i]).toInt();
    }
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

    // Each round: the program as it was; a write here, its connection closed
    // (the file changed); this program; the file checked and found sound, no
    // WAL left; this program again, on the unchanged file.
    const QString self = QCoreApplication::applicationFilePath();
    enum { Old, Changed, Unchanged, Kinds };
    QList<double> window[Kinds], write[Kinds], launches;
    double launch = 0;
    std::printf("load average before the starts: %s\n", load().constData());
    for (int round = 0; round < rounds; ++round) {
        Start s[Kinds];
        if (!baseline.isEmpty())
            s[Old] = startOnce(baseline, dir.path(), &launch);
        exec(db, QStringLiteral("UPDATE parametros SET ds_empresa = ?"),
             {QStringLiteral("Escritório %1").arg(round)});
        kq::data::closeAllDatabases();
        s[Changed] = startOnce(self, dir.path(), &launch);
        kq::data::scalar(db, QStringLiteral("SELECT count(*) FROM parametros"));
        kq::data::closeAllDatabases();
        kq::data::checkDatabaseFile(db);
        s[Unchanged] = startOnce(self, dir.path(), &launch);
        launches << launch;
        for (int k = 0; k < Kinds; ++k) {
            if (s[k].window >= 0) {
                window[k] << s[k].window;
                write[k] << s[k].write;
            }
        }
    }
    std::printf("load average after the starts: %s\n", load().constData());
    std::printf("from launch, median of %d (process launch to main: %.3f s):\n", rounds,
                median(launches));
    const char *names[Kinds] = {"as it was (--baseline)", "changed file", "unchanged file"};
    for (int k = 0; k < Kinds; ++k) {
        if (!window[k].isEmpty())
            std::printf("  %-24s window %.3f s, first write %.3f s\n", names[k], median(window[k]),
                        median(write[k]));
    }
    const bool ok = median(window[Changed]) <= 0.2 && median(window[Unchanged]) <= 0.2
                    && median(write[Unchanged]) <= 1.0 && median(write[Changed]) <= 3.0;
    std::printf("%s: window <= 0.2 s, first write <= 1 s unchanged, <= 3 s changed\n",
                ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
