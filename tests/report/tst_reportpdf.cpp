// A PDF saved from a report's preview gets the mode any file the user saves
// gets: read and write for all, less the user's umask.
#include "platform/report/reportengine.h"
#include "platform/report/reportpreview.h"
#include "support/base_data.h"
#include "support/base_dialogs.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using kq::platform::report::ReportEngine;

class tst_reportpdf : public QObject
{
    Q_OBJECT
private slots:
    void savedWithTheUsualMode_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("002") << 002 << 0664;
        QTest::newRow("077") << 077 << 0600;
    }
    void savedWithTheUsualMode()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        kq::test::TempDataFolder folder;
        kq::test::ScriptedDialogs dialogs;
        ReportEngine engine;
        engine.setDataFiles(0, folder.devolvidos());
        engine.setReportFileName(folder.file("1_Cheques por Data de Deposito.rpt"));
        QVERIFY(engine.run());
        QTemporaryDir out;
        const QString pdf = out.filePath("relatorio.pdf");
        dialogs.files << pdf;
        const mode_t before = ::umask(mode_t(mask));
        const bool saved = engine.preview()->savePdf();
        ::umask(before);
        QVERIFY(saved);
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
        engine.preview()->close();
    }
};

QTEST_MAIN(tst_reportpdf)
#include "tst_reportpdf.moc"
