// Grid control over portfolios of 10k, 100k and 1M cheques bound to the cheque
// query: first screen, every row read with the event loop running (as the
// rows arrive while the user looks), group by store with sums and sort by
// value, each beside SQLite doing the same on the same connection. Grid and
// SQLite take turns after a warm-up of each.
// With --baseline, another build's bench_grid (the program as it was) runs
// the same size right after each size, in a process of its own.
//   QT_QPA_PLATFORM=offscreen bench_grid [--sizes 10000,100000,1000000] [--rounds 5]
//                                        [--baseline OLD_BENCH_GRID]

#include "benchcompare.h"
#include "benchgrid.h"
#include "benchmemory.h"
#include "benchsupport.h"
#include "data/database.h"
#include "platform/grid/gridex.h"
#include "queries/rules/queryfilters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTreeView>

#include <algorithm>

using kq::bench::rssMb;
using namespace kq::platform;
using namespace kq::platform::grid;

namespace {

// The screen's columns and the hidden ones of the query.
void designColumns(GridEX &g)
{
    kq::bench::designChequeColumns(g);
    g.addColumn(QStringLiteral("dt_pagamento"), QStringLiteral("Pagamento"), 80);
    g.addColumn(QStringLiteral("cd_destino"), QStringLiteral("Destino"), 40);
    g.addColumn(QStringLiteral("cd_situacao"), QStringLiteral("CD_SITUACAO")).setVisible(false);
    g.addColumn(QStringLiteral("cd_loja"), QStringLiteral("CD_LOJA")).setVisible(false);
}

void runSize(int size, int rounds)
{
    kq::bench::BenchOffice office;
    const QString db = office.devolvidos;
    const double gen = kq::bench::secondsOf([&] { kq::bench::makePortfolio(db, size); });
    std::printf("\n%d cheques (%.1f s to generate)\n", size, gen);
    const QString source = kq::queries::rules::chequeLoadQuery();

    GridEX grid;
    grid.setObjectName(QStringLiteral("GridEX1"));
    designColumns(grid);
    grid.setAlternatingRowColors(QColor(113, 247, 206), Qt::white);
    grid.resize(1000, 700);
    grid.show();
    grid.setDatabaseName(db);
    grid.setRecordSource(source);
    auto bind = [&] {
        grid.rebind();
        grid.refresh();
    };

    const kq::bench::Pair first = kq::bench::interleaved(
        rounds,
        [&] {
            bind();
            grid.grab();
        },
        [&] { kq::bench::plainRead(db, source, 2000); });
    kq::bench::printRow(size, "first screen (2000 rows read)", first);

    const long rssBefore = rssMb();
    qint64 longestTurn = 0; // the longest the window did not answer while it read
    const kq::bench::Pair all = kq::bench::interleaved(
        rounds,
        [&] {
            bind();
            grid.grab();
            QElapsedTimer turn;
            while (grid.view()->model()->rowCount() < size) {
                // As the event loop runs: asleep until the next event.
                turn.start();
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                longestTurn = std::max(longestTurn, turn.elapsed());
            }
            grid.grab();
        },
        [&] { kq::bench::plainRead(db, source); });
    // The target is for a large portfolio, where the grid's own set-up and
    // painting no longer count.
    kq::bench::printRow(size, "every row read, event loop running", all,
                        size >= 1000000 ? "<= 1.1x" : "",
                        size < 1000000 || all.program <= 1.1 * all.baseline);
    std::printf("%9d  grid memory with every row read: %ld MB\n", size, rssMb() - rssBefore);
    std::printf("%9d  longest event-loop turn while the rows are read: %lld ms\n", size,
                longestTurn);

    const QString inner = kq::data::translateJet(source);
    const kq::bench::Pair group = kq::bench::interleaved(
        rounds,
        [&] {
            grid.groupBy(2);
            grid.grab();
            grid.ungroup();
        },
        [&] {
            kq::bench::plainRead(db, QStringLiteral("SELECT DS_LOJA, count(*), sum(VL_CHEQUE) "
                                                    "FROM (%1) GROUP BY DS_LOJA")
                                         .arg(inner));
        });
    kq::bench::printRow(size, "group by store with sums, and back", group);
    const kq::bench::Pair sort = kq::bench::interleaved(
        rounds,
        [&] {
            grid.sortBy(6, SortOrder::Descending);
            grid.grab();
            grid.sortBy(0);
        },
        [&] {
            kq::bench::plainRead(
                db, QStringLiteral("SELECT * FROM (%1) ORDER BY VL_CHEQUE DESC").arg(inner), 2000);
        });
    kq::bench::printRow(size, "sort by value (SQLite: first 2000 sorted)", sort);
}

} // namespace

int main(int argc, char **argv)
{
    QString baseline;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--baseline") == 0)
            baseline = QString::fromLocal8Bit(argv[i + 1]);
        else if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = QByteArray(argv[i + 1]).toInt();
    }
    return kq::bench::runSizes(
        argc, argv, "Grid bound to the cheque query",
        "SQLite stepping through the same statement on the same "
        "connection, every column read",
        [&](int size, int n) {
            runSize(size, n);
            if (baseline.isEmpty())
                return;
            std::printf("%9d  the program as it was (%s):\n", size, qPrintable(baseline));
            std::fflush(stdout);
            QProcess old;
            old.setProcessChannelMode(QProcess::ForwardedChannels);
            old.start(baseline, {QStringLiteral("--sizes"), QString::number(size),
                                 QStringLiteral("--rounds"), QString::number(rounds)});
            old.waitForFinished(-1);
        });
}
