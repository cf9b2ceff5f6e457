// The office's files on a machine with other accounts: new folders and files
// for the owner and the office's group only, existing ones kept as they are,
// and no write through a link planted at a file's name.
#include "data/datafolder.h"
#include "data/officefiles.h"
#include "data/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace kq::data;

namespace {

int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_officefiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ::umask(022); } // the usual umask, which takes the group's write away
    void cleanup() { closeAllDatabases(); }
    void newDataFolderForTheGroup();
    void existingFolderKeepsItsMode();
    void shippedFileNeverThroughALink();
    void logsNeverThroughALink();
    void savedFileReplacesALink();
};

void tst_officefiles::newDataFolderForTheGroup()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/escritorio/dados");
    prepareDataFolder(dir);
    QCOMPARE(modeOf(tmp.path() + QStringLiteral("/escritorio")), 0770);
    QCOMPARE(modeOf(dir), 0770);
    for (const QString &name : QDir(dir).entryList(QDir::Files))
        QVERIFY2(modeOf(dataFile(dir, name)) == 0660, qPrintable(name));
    QVERIFY(QFile::exists(dataFile(dir, QStringLiteral("Carta Branda.doc"))));
    QCOMPARE(modeOf(dataFile(dir, QStringLiteral("devolvidos.mdb"))), 0660);
}

void tst_officefiles::existingFolderKeepsItsMode()
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("dados"));
    QVERIFY(QDir().mkdir(dir));
    QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0750) == 0);
    prepareDataFolder(dir);
    QCOMPARE(modeOf(dir), 0750);
    QCOMPARE(modeOf(dataFile(dir, QStringLiteral("MENU.mdb"))), 0660);
    // Under a folder given to the office's group (set-group-ID), a new
    // folder stays the group's.
    const QString office = tmp.filePath(QStringLiteral("escritorio"));
    QVERIFY(QDir().mkdir(office));
    QVERIFY(::chmod(QFile::encodeName(office).constData(), 02770) == 0);
    QVERIFY(makeOfficeFolder(office + QStringLiteral("/dados")));
    QCOMPARE(modeOf(office + QStringLiteral("/dados")), 02770);
    QCOMPARE(modeOf(office), 02770);
}

void tst_officefiles::shippedFileNeverThroughALink()
{
    // A dangling link planted at a shipped file's name: its target is never
    // made, the link stays, the other files are written.
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("dados"));
    QVERIFY(QDir().mkdir(dir));
    const QString target = tmp.filePath(QStringLiteral("alvo"));
    QVERIFY(QFile::link(target, dataFile(dir, QStringLiteral("Carta Branda.doc"))));
    prepareDataFolder(dir);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(dataFile(dir, QStringLiteral("Carta Branda.doc"))).isSymLink());
    QVERIFY(QFileInfo(dataFile(dir, QStringLiteral("Carta Incisiva.doc"))).isFile());
}

void tst_officefiles::logsNeverThroughALink()
{
    QTemporaryDir tmp;
    const QString log = tmp.filePath(QStringLiteral("kq-730.log"));
    int fd = openOfficeLog(log);
    QVERIFY(fd >= 0);
    QVERIFY(::write(fd, "a", 1) == 1);
    ::close(fd);
    QCOMPARE(modeOf(log), 0660);
    // An existing log keeps its mode and is appended to.
    QVERIFY(::chmod(QFile::encodeName(log).constData(), 0600) == 0);
    fd = openOfficeLog(log);
    QVERIFY(fd >= 0);
    QVERIFY(::write(fd, "b", 1) == 1);
    ::close(fd);
    QCOMPARE(contents(log), QByteArray("ab"));
    QCOMPARE(modeOf(log), 0600);
    // Links, to a file or to nothing, are refused.
    const QString victim = tmp.filePath(QStringLiteral("vitima"));
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("x");
    v.close();
    for (const QString &to : {victim, tmp.filePath(QStringLiteral("nada"))}) {
        const QString link = tmp.filePath(QStringLiteral("link.log"));
        QFile::remove(link);
        QVERIFY(QFile::link(to, link));
        QCOMPARE(openOfficeLog(link), -1);
    }
    QCOMPARE(contents(victim), QByteArray("x"));
    QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("nada"))));
}

void tst_officefiles::savedFileReplacesALink()
{
    QTemporaryDir tmp;
    const QString victim = tmp.filePath(QStringLiteral("vitima"));
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("x");
    v.close();
    const QString name = tmp.filePath(QStringLiteral("HtmlExport.htm"));
    QVERIFY(QFile::link(victim, name));
    OfficeSaveFile f(name);
    QVERIFY(f.open());
    QVERIFY(f.device()->write("novo") == 4);
    QVERIFY(f.commit());
    QCOMPARE(contents(victim), QByteArray("x"));
    QVERIFY(!QFileInfo(name).isSymLink());
    QCOMPARE(contents(name), QByteArray("novo"));
    QCOMPARE(modeOf(name), 0660);
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::System).size(),
             2); // nothing left aside
}

QTEST_GUILESS_MAIN(tst_officefiles)
#include "tst_officefiles.moc"
