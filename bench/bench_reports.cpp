// Times the all-cheques report ("1_Cheques por Data de Deposito.rpt", no
// selection) as a launcher runs it: the first page on screen, every record
// read (the stores read in parts on threads of their own), the jump to the
// last page, the PDF of every page; with the memory held. The portfolio is
// made by a process of its own, so that this one holds only what the report
// does. Baselines in the same run: the same road with the records read in
// turn on the window's thread (how the report read before), the one sorted
// statement up to its first row and to its end (the database alone, as the
// report read before it went group by group), and the same report drawn
// whole up front into Qt's print preview, the way the preview worked before
// it streamed.
//   bench_reports [cheques] [--no-baseline] [--shot FILE.png]   (default 1000000)

#include "benchmemory.h"
#include "benchsupport.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "data/integrity.h"
#include "platform/dialogs.h"
#include "platform/report/reportdocument.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportpage.h"
#include "platform/report/reportpreview.h"
#include "report/model/reportquery.h"
#include "data/rowstream.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using kq::data::exec;
using namespace kq::bench;

namespace {

// 12 stores, 20,000 debtors, the cheques spread over five years.
void generate(const QString &db, int cheques)
{
    kq::data::Transaction tx(db);
    exec(db, "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 12) "
             "INSERT INTO lojas (CD_loja, DS_loja, cd_cor) "
             "SELECT printf('%03d', i), 'LOJA ' || i, '0' FROM s");
    exec(db, "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20000) "
             "INSERT INTO CLIENTES (CD_cliente, nm_cliente, nr_contatos) "
             "SELECT printf('%05d', i), 'DEVEDOR ' || i, 0 FROM s");
    exec(db,
         "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < ?) "
         "INSERT INTO DEVOLVIDOS (CD_DEVOLVIDO, CD_CLIENTE, CD_LOJA, DT_VANTESCA, "
         "  DT_DEPOSITO, VL_CHEQUE, CD_SITUACAO, CD_DESTINO, CD_BANCO, CD_AGENCIA, CD_CONTA, "
         "  NR_CHEQUE, NM_EMITENTE, NR_DOCUMENTO, vl_atualizado) "
         "SELECT printf('%010d', n), printf('%05d', (n - 1) % 20000 + 1), "
         "  printf('%03d', n % 12 + 1), date('2020-01-01', '+' || (n % 1800) || ' days'), "
         "  date('2020-01-01', '+' || (n % 1800) || ' days'), 100.0 + n % 1000, "
         "  CASE WHEN n % 10 THEN '001' ELSE '002' END, '001', '237', '0123', n % 99991, n, "
         "  'EMITENTE ' || (n % 7919), printf('%011d', (n * 7919) % 100000000), "
         "  110.0 + n % 1000 FROM c",
         {cheques});
    tx.commit();
}

// Answers like the quiet dialogs and notes the memory while the records are
// read and while the PDF is written.
class PdfWatch : public kq::bench::QuietDialogs
{
public:
    long firstMb = 0; // after the first tenth of the pages
    long lastMb = 0;
    int pages = 0;
    long readAnonMb = 0; // the most anonymous memory seen while reading
    long readFileMb = 0;
    bool progress(const QString &label, int value, int maximum) override
    {
        if (label.startsWith(QStringLiteral("Lendo"))) {
            readAnonMb = std::max(readAnonMb, anonMb());
            readFileMb = std::max(readFileMb, fileMb());
        }
        if (label.startsWith(QStringLiteral("Gravando")) && maximum > 0) {
            pages = maximum;
            if (!firstMb && value >= maximum / 10)
                firstMb = rssMb();
            if (value == maximum)
                lastMb = rssMb();
        }
        return false;
    }
};

// Notes when the report's pages are first painted.
class FirstPaint : public QObject
{
public:
    QElapsedTimer *clock = nullptr;
    double seconds = -1;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (seconds < 0 && event->type() == QEvent::Paint && watched->parent()
            && watched->parent()->objectName() == QLatin1String("paginas"))
            seconds = clock->nsecsElapsed() / 1e9;
        return false;
    }
};

// The window's road: the engine shows the first page, the window reads the
// rest while it answers, the user jumps to the last page as soon as there is
// one; seconds from the opening. The window is left open. Notes the memory
// while the records are read.
struct Road
{
    double opened = 0; // the window at its first page
    double all = 0;    // every record read, the page count known
    double lastPage = 0;
};

Road lastPageRoad(kq::platform::report::ReportEngine &engine, PdfWatch &memory,
                  const QString &shot = QString(), const std::function<void()> &whenRead = {})
{
    Road road;
    QElapsedTimer clock;
    clock.start();
    if (!engine.run()) {
        std::printf("the report did not run: %s\n", qPrintable(engine.lastError()));
        std::exit(1);
    }
    road.opened = clock.nsecsElapsed() / 1e9;
    kq::platform::report::ReportPreview *preview = engine.preview();
    if (!shot.isEmpty())
        preview->grab().save(shot);
    QElapsedTimer sample;
    sample.start();
    while (preview->document().isComplete() == false) {
        QCoreApplication::processEvents();
        if (sample.elapsed() >= 50) {
            memory.readAnonMb = std::max(memory.readAnonMb, anonMb());
            memory.readFileMb = std::max(memory.readFileMb, fileMb());
            sample.restart();
        }
    }
    road.all = clock.nsecsElapsed() / 1e9;
    if (whenRead)
        whenRead();
    // Scrolling to the last page draws that page only.
    preview->pageView()->showPage(preview->pageCount() - 1);
    preview->pageView()->viewport()->repaint();
    road.lastPage = clock.nsecsElapsed() / 1e9;
    return road;
}

void row(const char *what, const QString &value, const char *target)
{
    std::printf("%-52s %18s   %s\n", what, qPrintable(value), target);
}

QString secs(double s)
{
    return QString::asprintf("%.2f s", s);
}

QString mb(long m)
{
    return QString::asprintf("%ld MB", m);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int cheques = 1000000;
    bool baseline = true;
    QString shot; // the window at its first page, to look at
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--no-baseline") {
            baseline = false;
        } else if (QByteArray(argv[i]) == "--shot" && i + 1 < argc) {
            shot = QString::fromLocal8Bit(argv[++i]);
        } else if (QByteArray(argv[i]) == "--generate" && i + 2 < argc) {
            // The child that makes the portfolio.
            const QString db = QString::fromLocal8Bit(argv[i + 1]);
            generate(db, QString(argv[i + 2]).toInt());
            kq::data::closeAllDatabases();
            return 0;
        } else {
            cheques = QString(argv[i]).toInt();
        }
    }

    kq::bench::BenchOffice office;
    const QString db = office.devolvidos;
    PdfWatch dialogs;
    kq::platform::Dialogs::setBackend(&dialogs);
    QElapsedTimer clock;
    clock.start();
    kq::data::closeAllDatabases();
    const int made
        = QProcess::execute(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--generate"), db, QString::number(cheques)});
    if (made != 0) {
        std::printf("the portfolio was not made (%d)\n", made);
        return 1;
    }
    std::printf("portfolio: %d cheques, 12 stores, 20000 debtors (%.1f s to generate, in a "
                "process of its own; file %lld MB)\n\n",
                cheques, clock.nsecsElapsed() / 1e9, QFileInfo(db).size() / (1024 * 1024));
    const QString rpt
        = kq::data::dataFile(QFileInfo(db).absolutePath(), "1_Cheques por Data de Deposito.rpt");

    // The database's own part: the sorted query up to its first row.
    QString error;
    const auto def = kq::report::model::ReportDefinition::load(rpt, &error);
    if (!def) {
        std::printf("report file: %s\n", qPrintable(error));
        return 1;
    }
    const kq::report::model::ReportQuery query(*def, QString(), {});
    // The program has the database open, and its check at opening done,
    // before a launcher runs a report.
    kq::data::setCheckWaitAtOpen(-1);
    kq::data::scalar(db, QStringLiteral("SELECT 1"));
    clock.restart();
    const bool byGroup = query.readingFor(db) == kq::report::model::ReportQuery::Reading::ByGroup;
    query.open(db)->next();
    const double groupFirst = clock.nsecsElapsed() / 1e9;
    // The page cache starts empty (the database open, as in the program).
    kq::data::closeAllDatabases();
    kq::data::scalar(db, QStringLiteral("SELECT 1"));

    // The launcher's road: the engine shows the first page, then reads the rest.
    resetPeak();
    const long before = rssMb();
    const long beforeAnon = anonMb();
    kq::platform::report::ReportEngine engine;
    engine.setDataFiles(0, db);
    engine.setReportFileName(rpt);
    FirstPaint paint;
    paint.clock = &clock;
    app.installEventFilter(&paint);
    clock.restart();
    long readPeak = 0;
    const Road road = lastPageRoad(engine, dialogs, shot, [&] { readPeak = peakMb(); });
    app.removeEventFilter(&paint);
    kq::platform::report::ReportPreview *preview = engine.preview();
    const int pages = preview->pageCount();
    const int threads = preview->document().threads();

    QTemporaryDir out;
    clock.restart();
    const bool written = preview->savePdf(out.filePath("todos.pdf"));
    const double pdfSeconds = clock.nsecsElapsed() / 1e9;
    const long pdfPeak = peakMb();
    const qint64 pdfSize = QFileInfo(out.filePath("todos.pdf")).size();
    const qint64 records = preview->document().recordCount();
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // How the window read before: every record in turn on its own thread,
    // the page cache empty again.
    Road inTurn;
    {
        kq::data::closeAllDatabases();
        kq::data::scalar(db, QStringLiteral("SELECT 1"));
        const int readers = kq::platform::report::ReportDocument::readers();
        kq::platform::report::ReportDocument::setReaders(1);
        PdfWatch unused;
        inTurn = lastPageRoad(engine, unused);
        engine.preview()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kq::platform::report::ReportDocument::setReaders(readers);
    }

    // How the report read before it went group by group: the one statement,
    // sorted by the database (its sort held in memory). Measured last: the
    // memory it takes is not all given back to the system.
    const long anonBefore = anonMb();
    double sortedFirst = 0;
    double sortedAll = 0;
    long sortAnon = 0;
    {
        clock.restart();
        auto rows = query.open(db, kq::report::model::ReportQuery::Reading::Sorted);
        rows->next();
        sortedFirst = clock.nsecsElapsed() / 1e9;
        sortAnon = anonMb() - anonBefore;
        while (rows->next()) {
        }
        sortedAll = clock.nsecsElapsed() / 1e9;
    }
    const QString reading = !byGroup       ? QStringLiteral("by the one sorted statement")
                            : threads == 0 ? QStringLiteral("group by group, in turn")
                                           : QStringLiteral("group by group, in parts on %1 "
                                                            "threads")
                                                 .arg(threads);
    std::printf("all-cheques report: %lld records, %d pages, read %s\n", records, pages,
                qPrintable(reading));
    row("query up to its first row (database only)", secs(groupFirst), "");
    row("  baseline: the one sorted statement", secs(sortedFirst), "");
    row("  baseline: memory its sort holds", mb(sortAnon), "");
    row("  baseline: the one sorted statement to its end", secs(sortedAll), "");
    row("first page on screen", secs(paint.seconds), "target 1 s");
    row("window open at its first page", secs(road.opened), "");
    row("every record read, page count known", secs(road.all), "");
    row("last page shown after a jump, from the opening", secs(road.lastPage), "target 2 s");
    row("  baseline: the records read in turn (one thread)", secs(inTurn.lastPage), "");
    row("memory while reading (peak RSS / before)", mb(readPeak) + " / " + mb(before),
        "target 400 MB");
    row("  of it the program's own (anonymous, most / before)",
        mb(dialogs.readAnonMb) + " / " + mb(beforeAnon), "");
    row("  of it the mapped database file (most)", mb(dialogs.readFileMb), "");
    row(qPrintable(QString("PDF of all %1 pages").arg(dialogs.pages)),
        written ? secs(pdfSeconds) : QStringLiteral("failed"), "");
    row("  PDF size", mb(long(pdfSize / (1024 * 1024))), "");
    row("  memory at 10% of the pages / at the end",
        mb(dialogs.firstMb) + " / " + mb(dialogs.lastMb), "flat");
    row("  peak RSS while writing", mb(pdfPeak), "");

    if (baseline) {
        // Before: every row read, every page drawn up front as a picture for
        // Qt's print preview, and drawn again on each paint.
        resetPeak();
        clock.restart();
        auto doc = kq::platform::report::ReportDocument::open(*def, db, QString(), &error);
        doc->readAll();
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(def->landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        QPrintPreviewWidget whole(&printer);
        QObject::connect(&whole, &QPrintPreviewWidget::paintRequested, &whole,
                         [&doc](QPrinter *p) { kq::platform::report::renderReport(p, *doc); });
        whole.updatePreview();
        const double upFront = clock.nsecsElapsed() / 1e9;
        std::printf("\nbaseline: the whole report drawn up front into the print preview\n");
        row("first page on screen", secs(upFront), "");
        row("memory (peak RSS)", mb(peakMb()), "");
        std::printf("  (the preview before streaming, as measured when it was found: 55 s and "
                    "2.6 GB at 1,000,000 cheques)\n");
    }
    kq::platform::Dialogs::setBackend(&office.dialogs);
    const bool ok = paint.seconds >= 0 && paint.seconds <= 1.0 && road.lastPage <= 2.0
                    && dialogs.readAnonMb <= 400 && written;
    std::printf("\n%s\n", ok ? "OK: first page within 1 s, last page within 2 s, memory "
                               "within 400 MB, PDF written"
                             : "OVER TARGET: see the figures above");
    return 0;
}
