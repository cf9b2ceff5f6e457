#include "data/dataerror.h"
#include "core/paths.h"
#include "platform/screen.h"
#include "platform/trappedconnect.h"
#include "platform/screenregistry.h"
#include "shell/services/appstate.h"
#include "shell/services/procedures.h"
#include "shell/rules/session.h"
#include "support/shell_fixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

using namespace kq::shell;
using namespace kq::shell::rules;
using namespace kq::shell::services;

class tst_procedures : public QObject
{
    Q_OBJECT
private slots:
    void gravarLogAppendsPerUserAndDay()
    {
        kq::test::ShellFixture fx("ANA", "002");
        GravarLog("LOGIN", "1");
        GravarLog("LOGIN", "2");
        setUsuarioLogado("BETO", "003");
        GravarLog("X", "Y");
        const QDate today = QDate::currentDate();
        const QString ana = fx.folders.readProgramFile(activityLogFileName("002", today));
        QCOMPARE(ana.count("\r\n"), 4);
        QVERIFY(ana.indexOf("-ANA-LOGIN-1") < ana.indexOf("-ANA-LOGIN-2"));
        QVERIFY(
            fx.folders.readProgramFile(activityLogFileName("003", today)).contains("-BETO-X-Y"));
    }

    void sessionNeedsNoMainWindow()
    {
        kq::test::TempFolders folders;
        session() = {folders.dataFolder(), "CAIO", "004"};
        GravarLog("A", "B");
        QCOMPARE(dataPath("MENU.mdb"), folders.dataFolder() + "/MENU.mdb");
        QCOMPARE(kq::platform::ScreenRegistry::instance().find("fprincipal"), nullptr);
        const QString log
            = folders.readProgramFile(activityLogFileName("004", QDate::currentDate()));
        QVERIFY(log.contains("-CAIO-A-B"));
        session() = {};
    }

    void unwritableLogRaisesError()
    {
        kq::test::ShellFixture fx;
        kq::core::setProgramFolder(fx.folders.programFolder() + "/missing/folder");
        QVERIFY_THROWS_EXCEPTION(kq::core::RuntimeError, GravarLog("a", "b"));
        kq::core::setProgramFolder(fx.folders.programFolder());
    }

    void mostrarErroShowsAndLogsTheSameReport()
    {
        kq::test::ShellFixture fx;
        ProcedimentoAtual = "Cadastro de Destinos";
        ComplementoProcedimento = "/extra";
        try {
            throw kq::core::RuntimeError(13, "Tipos incompatíveis", "cd_destino");
        } catch (...) {
            MostrarErro("fdestinos");
        }
        QCOMPARE(fx.dialogs.messages.size(), 1);
        const QString shown = fx.dialogs.lastText();
        QVERIFY(shown.startsWith("Erro No.13 - Tipos incompatíveis\r\nFormulário: fdestinos"));
        QVERIFY(shown.contains("Procedure: Cadastro de Destinos/extra\r\n"));
        QVERIFY(ComplementoProcedimento.isEmpty());
        const QString log = fx.folders.readProgramFile(errorLogFileName());
        QVERIFY(log.contains(shown + "\r\n \r\n" + QString(103, '-')));

        // trap() reports and lets the caller go on; the procedure text stays.
        bool after = false;
        QVERIFY(!trap("fdestinos", [] { throw std::runtime_error("falhou"); }));
        after = true;
        QVERIFY(after);
        QVERIFY(fx.dialogs.lastText().contains("Procedure: Cadastro de Destinos\r\n"));
    }

    void screenHandlerFailureGetsTheErrorReport()
    {
        kq::test::ShellFixture fx;
        ProcedimentoAtual.clear();
        kq::platform::Screen screen("fdestinos");
        auto *button = new QPushButton(&screen);
        screen.connectTrapped(button, &QPushButton::clicked, [] {
            throw kq::core::RuntimeError(3021, "Sem registro corrente", "Data1");
        });
        button->click();
        const QString report
            = errorReportText("fdestinos", {3021, "Sem registro corrente", "Data1", {}}, QString());
        QCOMPARE(fx.dialogs.texts(), QStringList{report});
        QVERIFY(fx.folders.readProgramFile(errorLogFileName()).contains(report));
    }

    void mostrarErroKeepsTheTechnicalTextInTheLog()
    {
        kq::test::ShellFixture fx;
        try {
            throw kq::data::DataError(3026, "Não há espaço livre no disco.", "kq_data",
                                      "SQLite 13: database or disk is full");
        } catch (...) {
            MostrarErro("fprincipal");
        }
        const QString shown = fx.dialogs.lastText();
        QVERIFY(shown.startsWith("Erro No.3026 - Não há espaço livre no disco.\r\n"));
        QVERIFY(!shown.contains("SQLite"));
        const QString log = fx.folders.readProgramFile(errorLogFileName());
        QVERIFY(log.contains(shown
                             + "\r\nDetalhe técnico: SQLite 13: database or disk is full"
                               "\r\n \r\n"));
    }

    // A failure the user can act on keeps the screen's own words and icon on
    // screen; the error log still gets the numbered report and the detail.
    void mostrarErroInItsOwnWords()
    {
        kq::test::ShellFixture fx;
        ProcedimentoAtual = "Cartas";
        const kq::data::DataError e(3260, "O arquivo \"devolvidos.mdb\" está em uso.", "kq_data",
                                    "SQLite 5: database is locked");
        MostrarErro("frelatorioscartas", e.info(), kq::platform::Icon::Warning);
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QCOMPARE(fx.dialogs.lastText(), QString("O arquivo \"devolvidos.mdb\" está em uso."));
        QCOMPARE(fx.dialogs.messages.last().icon, kq::platform::Icon::Warning);
        const QString report = errorReportText("frelatorioscartas", e.info(), "Cartas");
        const QString log = fx.folders.readProgramFile(errorLogFileName());
        QVERIFY2(log.contains(report + "\r\nDetalhe técnico: SQLite 5: database is locked"),
                 qPrintable(log));

        // Through the widget kit's hook, as a grid reports a cell it could not write.
        kq::platform::reportPlainly("fconsulta1", e.info(), kq::platform::Icon::Critical);
        QCOMPARE(fx.dialogs.messages.size(), 2);
        QCOMPARE(fx.dialogs.lastText(), e.description());
        QCOMPARE(fx.dialogs.messages.last().icon, kq::platform::Icon::Critical);
        QVERIFY(fx.folders.readProgramFile(errorLogFileName()).contains("Formulário: fconsulta1"));
    }
};

QTEST_MAIN(tst_procedures)
#include "tst_procedures.moc"
