// Two sessions in a row on one data folder, as an office works: cheques typed
// on the cheque-entry screen with the keyboard, "kq-730 --check-data" and the
// sqlite3 tool run from outside while the second session runs, then "SAIR" ->
// "Ok" and the end of the program. Every cheque is in devolvidos.mdb, and in
// a copy of that file alone, as an office takes it for its backup.
#include "collection/screens.h"
#include "core/format.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "platform/buttonbar.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportpreview.h"
#include "platform/screenregistry.h"
#include "registers/screens.h"
#include "shell/fprincipal.h"
#include "shell/fsair.h"
#include "shell/rules/passwords.h"
#include "shell/startup.h"
#include "support/base_data.h"
#include "support/base_dialogs.h"
#include "support/base_folders.h"
#include "support/base_typist.h"
#include "support/base_outside.h"
#include "support/shell_agreement_fixture.h"
#include "support/shell_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using kq::data::scalar;
using kq::platform::ScreenRegistry;
using kq::test::focused;
using kq::test::press;
using kq::test::type;

namespace {

QWidget *waitFor(const char *screen)
{
    QWidget *w = nullptr;
    const bool active = QTest::qWaitFor(
        [&] {
            w = ScreenRegistry::instance().find(QString::fromLatin1(screen));
            return w && w->isActiveWindow();
        },
        3000);
    return active ? w : nullptr;
}

void backToMain()
{
    QWidget *main = kq::shell::mainWindow();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
}

} // namespace

class tst_sessionfiles : public QObject
{
    Q_OBJECT

private:
    kq::test::TempFolders *m_folders = nullptr;
    kq::test::ScriptedDialogs *m_dialogs = nullptr;
    QString m_db;
    const QDate m_today = QDate::currentDate();
    int m_cheques = 0; // in the file
    int m_typed = 0;

    int cheques() const { return scalar(m_db, "SELECT COUNT(*) FROM DEVOLVIDOS").toInt(); }

    // Starts the program and logs in with the keyboard.
    void start()
    {
        bool typed = false;
        QTimer::singleShot(0, [&] {
            if (waitFor("frmLogin")) {
                press(Qt::Key_A, Qt::ControlModifier);
                type(QStringLiteral("ANA"));
                press(Qt::Key_Tab);
                type(QStringLiteral("senha1"));
                press(Qt::Key_Return);
                typed = true;
            }
            QWidget *login = ScreenRegistry::instance().find("frmLogin");
            if (login && login->isVisible())
                login->close();
        });
        QVERIFY(kq::shell::Main());
        QVERIFY(typed);
        QVERIFY(QTest::qWaitForWindowActive(kq::shell::mainWindow()));
    }

    // From the main window to the cheque-entry screen, past the debtor, store
    // and reader boxes.
    void openChequeEntry()
    {
        auto *main = kq::shell::mainWindow();
        QCOMPARE(focused(), main->ButtonBar1->item(1, 1));
        press(Qt::Key_Backtab, Qt::ShiftModifier); // "Cadastros"
        press(Qt::Key_End);                        // "B.I."
        press(Qt::Key_Up, Qt::NoModifier, 4);      // "Lançamentos"
        QCOMPARE(focused(), main->ButtonBar1->header(2));
        press(Qt::Key_Return);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QVERIFY(waitFor("flancheques"));
        QVERIFY_FOCUS("flancheques", "nm_cliente");
        type(QStringLiteral("CARLOS ALBERTO"));
        press(Qt::Key_Return);
        QVERIFY_FOCUS("flancheques", "ds_loja");
        press(Qt::Key_Return);
        QVERIFY_FOCUS("flancheques", "ds_leitora");
        press(Qt::Key_Return);
    }

    // One cheque typed and included ("&Incluir").
    void typeCheque(bool first)
    {
        ++m_cheques;
        ++m_typed;
        QVERIFY_FOCUS("flancheques", "CD_BANCO");
        if (first) {
            for (const char *box : {"237", "1234", "55667"}) {
                type(QString::fromLatin1(box));
                press(Qt::Key_Return);
            }
        } else {
            press(Qt::Key_Return, Qt::NoModifier, 3);
        }
        type(QStringLiteral("%1").arg(100 + m_typed, 6, 10, QLatin1Char('0')));
        press(Qt::Key_Return);
        QVERIFY_FOCUS("flancheques", "dt_deposito");
        type(m_today.addDays(-10).toString(QStringLiteral("ddMMyyyy")));
        press(Qt::Key_Return);
        type(QStringLiteral("%1,50").arg(100 * m_typed));
        press(Qt::Key_Return);
        type(QStringLiteral("11"));
        press(Qt::Key_Return);
        QVERIFY_FOCUS("flancheques", "nr_documento");
        press(Qt::Key_Return);
        type(QStringLiteral("CARLOS A SOUZA"));
        press(Qt::Key_Return, Qt::NoModifier, 4);
        press(Qt::Key_I, Qt::AltModifier); // "&Incluir"
        QTRY_COMPARE(cheques(), m_cheques);
        QVERIFY_FOCUS("flancheques", "CD_BANCO");
    }

    void closeScreen(const char *name)
    {
        QPointer<QWidget> screen = ScreenRegistry::instance().find(QString::fromLatin1(name));
        QVERIFY(screen);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!screen);
        backToMain();
    }

    // The follow-up screen and its grids, opened and closed.
    void openFollowUp()
    {
        auto *main = kq::shell::mainWindow();
        QCOMPARE(focused(), main->ButtonBar1->item(2, 1));
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QVERIFY(waitFor("fvantesca"));
        closeScreen("fvantesca");
    }

    // "SAIR" -> "Ok", then what the program does once its event loop ends.
    void leave()
    {
        int ended = 0;
        kq::shell::setEncerrarProgramaHook([&] { ++ended; });
        QTest::mouseClick(kq::shell::mainWindow()->Command1, Qt::LeftButton);
        QPointer<kq::shell::fsair> sair;
        QVERIFY(QTest::qWaitFor(
            [&] {
                sair = qobject_cast<kq::shell::fsair *>(
                    ScreenRegistry::instance().find(QStringLiteral("fsair")));
                return sair && sair->isVisible();
            },
            3000));
        QTest::mouseClick(sair->cmdOK, Qt::LeftButton);
        QCOMPARE(ended, 1);
        kq::shell::setEncerrarProgramaHook({});
        kq::shell::endSession();
    }

    // The data folder's file alone, as copied to a pen drive, holds every cheque.
    void fileAloneHoldsEveryCheque()
    {
        QVERIFY2(!QFileInfo::exists(m_db + QStringLiteral("-wal")), "a WAL was left");
        QTemporaryDir pen;
        const QString copy = pen.filePath(kq::data::kDevolvidos);
        QVERIFY(QFile::copy(m_db, copy));
        QCOMPARE(kq::test::outsideSqlite(copy, QStringLiteral("SELECT count(*) FROM DEVOLVIDOS")),
                 QString::number(m_cheques));
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        kq::test::registerAllScreens();
        kq::registers::registerScreens();
        kq::collection::registerScreens();
    }

    void init()
    {
        m_folders = new kq::test::TempFolders;
        m_dialogs = new kq::test::ScriptedDialogs;
        kq::data::prepareDataFolder(m_folders->dataFolder());
        m_folders->writeSysIni();
        m_db = m_folders->dataFile(kq::data::kDevolvidos);
        kq::data::exec(m_db,
                       QStringLiteral("INSERT INTO usuarios (CD_usuario, usuario, senha) "
                                      "VALUES ('001', 'ANA', ?)"),
                       {kq::shell::rules::hashPassword(QStringLiteral("senha1"))});
        kq::test::addStore(m_db, "001", "LOJA CENTRO", 3, 2, 10, 3, 2);
        kq::test::addDebtor(m_db, "00001", "CARLOS ALBERTO");
        kq::test::addFactor(m_db, kq::core::formatYearMonth(m_today.addDays(-10)), 1.0);
        kq::data::closeAllDatabases();
    }

    void cleanup()
    {
        kq::shell::setEncerrarProgramaHook({});
        ScreenRegistry::instance().unloadAll();
        kq::data::closeAllDatabases();
        delete m_dialogs;
        delete m_folders;
    }

    void twoSessionsKeepEveryCheque()
    {
        // --- The first session: a cheque, the follow-up's grids, and out.
        start();
        openChequeEntry();
        typeCheque(true);
        closeScreen("flancheques");
        openFollowUp();
        leave();
        fileAloneHoldsEveryCheque();

        // --- The second: other programs open the file while it runs, and a
        // report is still being read when the program ends.
        kq::test::addCheques(m_db, 3000);
        m_cheques += 3000;
        kq::data::closeAllDatabases();
        start();
        openChequeEntry();
        typeCheque(true);
#ifdef Q_OS_LINUX
        QVERIFY2(kq::test::holdsSharedLock(m_db), "no shared lock on devolvidos.mdb");
#endif
        QProcess check;
        check.start(QStringLiteral(KQ_EXECUTABLE),
                    {QStringLiteral("--check-data"), m_folders->dataFolder()});
        QVERIFY(check.waitForFinished(60000));
        const QString said = QString::fromUtf8(check.readAllStandardOutput());
        QVERIFY2(said.contains(QStringLiteral("devolvidos.mdb: íntegro")), qPrintable(said));
        QCOMPARE(check.exitCode(), 0);
        QCOMPARE(kq::test::outsideSqlite(m_db, QStringLiteral("SELECT count(*) FROM DEVOLVIDOS")),
                 QString::number(m_cheques));
        typeCheque(false);
        closeScreen("flancheques");
        openFollowUp();
        QCOMPARE(kq::test::outsideSqlite(m_db, QStringLiteral("SELECT count(*) FROM DEVOLVIDOS")),
                 QString::number(m_cheques));
        kq::platform::report::ReportEngine report;
        report.setDataFiles(0, m_db);
        report.setReportFileName(
            m_folders->dataFile(QStringLiteral("1_Cheques por Data de Deposito.rpt")));
        QVERIFY(report.run());
        QVERIFY(report.preview());
#ifdef Q_OS_LINUX
        QVERIFY2(kq::test::holdsSharedLock(m_db), "the lock went with a screen");
#endif
        QCOMPARE(kq::test::outsideSqlite(m_db, QStringLiteral("SELECT count(*) FROM DEVOLVIDOS")),
                 QString::number(m_cheques));
        leave();
        fileAloneHoldsEveryCheque();
        QCOMPARE(kq::test::outsideSqlite(m_db, QStringLiteral("SELECT group_concat(VL_CHEQUE, "
                                                              "'|') FROM DEVOLVIDOS WHERE "
                                                              "CD_CONTA = '55667'")),
                 QStringLiteral("100.5|200.5|300.5"));
    }
};

QTEST_MAIN(tst_sessionfiles)
#include "tst_sessionfiles.moc"
