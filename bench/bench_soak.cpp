// A working day in a few minutes: every screen of the menu opened, painted
// and closed a few hundred times over a small portfolio, as a collector
// opens them all day. Prints, per screen and for the whole run, what each
// opening leaves behind: heap in use, the program's own resident memory,
// descriptors (those of database files apart), threads and database
// connections. A screen that leaks shows a steady growth per opening;
// allocator noise averages out over the openings.
//
//   bench_soak [openings per screen] [--no-pixmap-cache] [screen...]
//
// --no-pixmap-cache turns Qt's pixmap cache off, which tells the images the
// style keeps there (bounded by the cache's 10 MB) from memory that leaks.
// The warm-up openings of each screen are not counted: the first opening of
// a screen loads fonts, styles and libraries that stay for the session. The
// tutorial plays a short video of its own (Motion JPEG in AVI) at each
// opening. Run under Xvfb (QT_QPA_PLATFORM=xcb) to count what the video
// output keeps on a real display.

#include "benchmemory.h"
#include "benchsupport.h"

#include "collection/screens.h"
#include "cube/screens.h"
#include "queries/screens.h"
#include "registers/screens.h"
#include "platform/grid/gridex.h"
#include "shell/fprincipal.h"
#include "shell/ftutorial.h"
#include "shell/startup.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMediaPlayer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmapCache>
#include <QSqlDatabase>
#include <QWidget>

#include <cstdio>
#include <malloc.h>

using namespace kq::bench;
using kq::data::exec;

namespace {

constexpr int kWarmUp = 5;

// 6 stores, 400 debtors, 4,000 cheques (some in agreement, some written
// off): every grid has rows and groups.
void generate(const QString &db)
{
    kq::data::Transaction tx(db);
    exec(db, "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 6) "
             "INSERT INTO lojas (CD_loja, DS_loja, cd_cor) "
             "SELECT printf('%03d', i), 'LOJA ' || i, '0' FROM s");
    exec(db, "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 400) "
             "INSERT INTO CLIENTES (CD_cliente, nm_cliente, nr_contatos) "
             "SELECT printf('%05d', i), 'DEVEDOR ' || i, 0 FROM s");
    exec(db, "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 4000) "
             "INSERT INTO DEVOLVIDOS (CD_DEVOLVIDO, CD_CLIENTE, CD_LOJA, DT_VANTESCA, "
             "  DT_DEPOSITO, VL_CHEQUE, CD_SITUACAO, CD_DESTINO, CD_BANCO, CD_AGENCIA, CD_CONTA, "
             "  NR_CHEQUE, NM_EMITENTE, NR_DOCUMENTO, vl_atualizado) "
             "SELECT printf('%010d', n), printf('%05d', (n - 1) % 400 + 1), "
             "  printf('%03d', n % 6 + 1), date('2025-01-01', '+' || (n % 600) || ' days'), "
             "  date('2025-01-01', '+' || (n % 600) || ' days'), 100.0 + n % 1000, "
             "  CASE WHEN n % 10 THEN '001' ELSE '002' END, '001', '237', '0123', n % 99991, n, "
             "  'EMITENTE ' || (n % 797), printf('%011d', (n * 7919) % 100000000), "
             "  110.0 + n % 1000 FROM c");
    tx.commit();
}

void put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

QByteArray chunk(const char *id, const QByteArray &data)
{
    QByteArray c(id, 4);
    put32(c, quint32(data.size()));
    c += data;
    if (data.size() % 2)
        c.append('\0');
    return c;
}

QByteArray list(const char *type, const QByteArray &data)
{
    return chunk("LIST", QByteArray(type, 4) + data);
}

// A second of video (25 frames of 320x240, Motion JPEG in AVI), the kind of
// file the tutorial plays.
void writeVideo(const QString &path)
{
    const int w = 320, h = 240, frames = 25;
    QByteArray movi("movi");
    QByteArray index;
    quint32 largest = 0;
    for (int f = 0; f < frames; ++f) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(f * 14, 200, 220));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "JPG");
        index += QByteArray("00dc");
        put32(index, 0x10);
        put32(index, quint32(movi.size()));
        put32(index, quint32(jpeg.size()));
        largest = qMax(largest, quint32(jpeg.size()));
        movi += chunk("00dc", jpeg);
    }
    QByteArray avih;
    for (quint32 v : {40000u, largest * 25, 0u, 0x10u, quint32(frames), 0u, 1u, largest, quint32(w),
                      quint32(h), 0u, 0u, 0u, 0u})
        put32(avih, v);
    QByteArray strh("vidsMJPG");
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    for (quint32 v : {0u, 1u, 25u, 0u, quint32(frames), largest, 0xffffffffu, 0u})
        put32(strh, v);
    for (quint16 v : {quint16(0), quint16(0), quint16(w), quint16(h)})
        put16(strh, v);
    QByteArray strf;
    put32(strf, 40);
    put32(strf, quint32(w));
    put32(strf, quint32(h));
    put16(strf, 1);
    put16(strf, 24);
    strf += QByteArray("MJPG");
    for (quint32 v : {quint32(w * h * 3), 0u, 0u, 0u, 0u})
        put32(strf, v);
    const QByteArray hdrl = list(
        "hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    const QByteArray body
        = QByteArray("AVI ") + hdrl + list("movi", movi.mid(4)) + chunk("idx1", index);
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(chunk("RIFF", body));
}

struct Sample
{
    double heapKb = 0; // malloc's bytes in use, all arenas and mappings
    long anonKb = 0;
    int fds = 0;
    int dbFds = 0; // descriptors of the data folder's files
    int threads = 0;
    int connections = 0; // Qt's database connections
};

Sample sample(const QString &dataFolder)
{
    Sample s;
    const struct mallinfo2 m = mallinfo2();
    s.heapKb = double(m.uordblks + m.hblkhd) / 1024.0;
    s.anonKb = procKb("RssAnon:");
    const QString folder = QFileInfo(dataFolder).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        ++s.fds;
        if (fd.symLinkTarget().startsWith(folder))
            ++s.dbFds;
    }
    s.threads = int(QDir(QStringLiteral("/proc/self/task"))
                        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                        .size());
    s.connections = int(QSqlDatabase::connectionNames().size());
    return s;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// One opening as a collector makes it: shown, painted whole, closed; the
// tutorial plays its video for a moment.
bool openOnce(const QString &name)
{
    QWidget *w = kq::platform::ScreenRegistry::instance().show(name);
    if (!w)
        return false;
    QCoreApplication::processEvents();
    if (auto *t = qobject_cast<kq::shell::ftutorial *>(w)) {
        t->GridEX1->setCurrentRow(t->GridEX1->findRow(3, QStringLiteral("tutorial.avi")));
        // Watched for a moment once it plays, as a person would: a player
        // stopped while GStreamer still links its pads can hang in Qt 6.4.
        const auto started = [t] {
            const auto status = t->player->mediaStatus();
            return status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::EndOfMedia
                   || status == QMediaPlayer::InvalidMedia;
        };
        QElapsedTimer playing;
        playing.start();
        while (!started() && playing.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        playing.restart();
        while (playing.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    w->grab();
    w->close();
    settle();
    return true;
}

void printRow(const char *label, const Sample &a, const Sample &b, int openings, double seconds)
{
    const double n = openings;
    std::printf("%-24s %6d %8.1f %9.2f %9.2f %7.3f %7.3f %7.3f %6.3f %7.1f\n", label, openings,
                seconds * 1000.0 / n, (b.heapKb - a.heapKb) / n, double(b.anonKb - a.anonKb) / n,
                (b.fds - a.fds) / n, (b.dbFds - a.dbFds) / n, (b.threads - a.threads) / n,
                (b.connections - a.connections) / n, b.anonKb / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    kq::shell::KqApplication app(argc, argv);
    int openings = 200;
    QStringList only;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int n = QByteArray(argv[i]).toInt(&ok);
        if (ok && n > 0)
            openings = n;
        else if (QByteArray(argv[i]) == "--no-pixmap-cache")
            QPixmapCache::setCacheLimit(0);
        else
            only << QString::fromLocal8Bit(argv[i]);
    }
    BenchOffice office;
    kq::registers::registerScreens();
    kq::collection::registerScreens();
    kq::queries::registerScreens();
    kq::cube::registerScreens();
    generate(office.devolvidos);
    office.logIn();
    const QString dataFolder = QFileInfo(office.devolvidos).path();
    writeVideo(dataFolder + QStringLiteral("/tutorial.avi"));
    exec(kq::data::dataFile(dataFolder, kq::data::kTutorial),
         "INSERT INTO filmes (CD_SISTEMA, DS_MODULO, DS_LINK, DS_SISTEMA, cd_sequencial) "
         "VALUES ('CAD', 'Clientes', 'tutorial.avi', 'Cadastros', 1)");

    QStringList screens;
    for (int group = 1; group <= 6; ++group) {
        for (int item = 1; item <= 9; ++item) {
            const QString name = kq::shell::menuTarget(group, item);
            if (!name.isEmpty() && (only.isEmpty() || only.contains(name)))
                screens << name;
        }
    }
    std::printf("%d openings of each of %lld screens after %d not counted; growth per opening\n",
                openings, qlonglong(screens.size()), kWarmUp);
    std::printf("%-24s %6s %8s %9s %9s %7s %7s %7s %6s %7s\n", "screen", "open", "ms", "heap kB",
                "anon kB", "fds", "db fds", "threads", "conns", "anon MB");
    settle();
    const Sample start = sample(dataFolder);
    QElapsedTimer all;
    all.start();
    int total = 0;
    for (const QString &name : std::as_const(screens)) {
        for (int i = 0; i < kWarmUp; ++i)
            openOnce(name);
        const Sample before = sample(dataFolder);
        QElapsedTimer t;
        t.start();
        int done = 0;
        for (int i = 0; i < openings && openOnce(name); ++i)
            ++done;
        const double seconds = t.elapsed() / 1000.0;
        if (done == 0) {
            std::printf("%-24s not opened\n", qPrintable(name));
            continue;
        }
        total += done;
        printRow(qPrintable(name), before, sample(dataFolder), done, seconds);
        std::fflush(stdout);
    }
    if (total > 0)
        printRow("all (warm-ups included)", start, sample(dataFolder), total,
                 all.elapsed() / 1000.0);
    std::printf("messages answered: %d%s%s\n", office.dialogs.messages,
                office.dialogs.last.isEmpty() ? "" : "; last: ", qPrintable(office.dialogs.last));
    return 0;
}
