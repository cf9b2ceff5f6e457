// "Localizar" on the cheque entry screen with the real Qt dialogs: after
// the boxes it opens, the keys go back to the screen and to the box they
// came from.
#include "collection/flancheques.h"
#include "collection/screens.h"
#include "platform/screenregistry.h"
#include "shell/fprincipal.h"
#include "support/base_dialogs.h"
#include "support/base_screens.h"
#include "support/shell_fixture.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using kq::platform::ScreenRegistry;

class tst_entrylocate : public QObject
{
    Q_OBJECT

    kq::test::ShellFixture *m_fx = nullptr;

private slots:
    void initTestCase() { kq::collection::registerScreens(); }
    void init()
    {
        m_fx = new kq::test::ShellFixture;
        m_fx->main->show();
        QVERIFY(QTest::qWaitForWindowActive(m_fx->main));
    }
    void cleanup()
    {
        delete m_fx;
        m_fx = nullptr;
    }

    void unknownDocumentGivesTheKeysBack()
    {
        QWidget *entry = ScreenRegistry::instance().show(QStringLiteral("flancheques"));
        entry->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(entry));
        auto *locate = kq::test::ctl<QPushButton>(entry, "Command5");

        kq::test::RealDialogs real;
        QWidget *boxParent = nullptr;
        QString told;
        kq::test::whenModal([&](QWidget *asking) {
            QTest::keyClicks(asking->focusWidget(), QStringLiteral("99999"));
            QTest::keyClick(asking->focusWidget(), Qt::Key_Return);
            kq::test::whenModal([&](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                    told = box->text();
                    boxParent = box->parentWidget();
                }
                QTest::keyClick(modal, Qt::Key_Return);
            });
        });
        QTest::mouseClick(locate, Qt::LeftButton, {}, locate->rect().center());
        QCOMPARE(told, QStringLiteral("Documento nao Cadastrado"));
        QCOMPARE(boxParent, entry);
        QTRY_COMPARE(QApplication::activeWindow(), entry);
        QCOMPARE(QApplication::focusWidget(), locate);
        // The next keys go on in the screen.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->window(), entry);
    }
};

QTEST_MAIN(tst_entrylocate)
#include "tst_entrylocate.moc"
