// A window asked to close while a message box or dialog it opened is still
// up stays open (the code waiting for the answer is its own) and closes when
// asked again afterwards. Driven with the real Qt dialogs.
#include "platform/report/reportengine.h"
#include "platform/report/reportpreview.h"
#include "platform/screenregistry.h"
#include "registers/screens.h"
#include "shell/fprincipal.h"
#include "support/base_dialogs.h"
#include "support/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using kq::platform::ScreenRegistry;

class tst_closewhileasking : public QObject
{
    Q_OBJECT

    kq::test::ShellFixture *m_fx = nullptr;

    static void clickButton(QWidget *window, const char *name)
    {
        auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    static void clickAction(QWidget *window, const char *name)
    {
        auto *action = window->findChild<QAction *>(QString::fromLatin1(name));
        QVERIFY(action);
        QWidget *button = window->findChild<QToolBar *>()->widgetForAction(action);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

private slots:
    void initTestCase() { kq::registers::registerScreens(); }
    void init()
    {
        m_fx = new kq::test::ShellFixture;
        m_fx->main->show();
    }
    void cleanup()
    {
        delete m_fx;
        m_fx = nullptr;
    }

    void closeRefusedWhileAsking_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("answerKey");
        QTest::newRow("Correção Monetária, Referência inválida!!")
            << "fcorrecao" << int(Qt::Key_Return);
        QTest::newRow("report preview, Salvar PDF") << "ReportPreview" << int(Qt::Key_Escape);
    }
    void closeRefusedWhileAsking()
    {
        QFETCH(QString, window);
        QFETCH(int, answerKey);
        kq::platform::report::ReportEngine engine;
        QPointer<QWidget> w;
        if (window == "fcorrecao") {
            w = ScreenRegistry::instance().show(window);
        } else {
            engine.setDataFiles(0, m_fx->devolvidos());
            engine.setReportFileName(m_fx->folders.dataFile("1_Cheques por Data de Deposito.rpt"));
            QVERIFY(engine.run());
            w = engine.preview();
        }
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));

        kq::test::RealDialogs real;
        bool closed = true;
        QString asked;
        kq::test::whenModal([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                asked = box->text();
            else
                asked = modal->windowTitle();
            closed = w->close();
            QApplication::processEvents();
            QTest::keyClick(modal, Qt::Key(answerKey));
        });
        if (window == "fcorrecao")
            clickButton(w, "CONFIRMA"); // with no month typed
        else
            clickAction(w, "salvarPdf");
        QVERIFY(!asked.isEmpty());
        QVERIFY2(asked.startsWith("Referência inválida!!") || asked == "Salvar PDF",
                 qPrintable(asked));
        QVERIFY(!closed);
        QApplication::processEvents();
        QVERIFY(w);
        QVERIFY(w->isVisible());

        // Asked again once the answer is in, it closes.
        QVERIFY(w->close());
        QTRY_VERIFY(!w);
    }
};

QTEST_MAIN(tst_closewhileasking)
#include "tst_closewhileasking.moc"
