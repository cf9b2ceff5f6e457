#include "support/base_outside.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace kq::test {

namespace {

constexpr int kWaitMs = 30000;

} // namespace

QString outsideSqlite(const QString &db, const QString &sql, bool *ok)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), db, sql});
    const bool ran
        = p.waitForFinished(kWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = ran;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

OutsideLock::OutsideLock(const QString &db)
{
    m_process.start(QStringLiteral("sqlite3"), {db});
    m_process.write("BEGIN EXCLUSIVE;\nSELECT 'pronto';\n");
    QByteArray said;
    while (!said.contains("pronto") && m_process.waitForReadyRead(kWaitMs))
        said += m_process.readAllStandardOutput();
    m_held = said.contains("pronto");
}

OutsideLock::~OutsideLock()
{
    m_process.write("COMMIT;\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kWaitMs))
        m_process.kill();
}

bool holdsSharedLock(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino));
    // "1: POSIX  ADVISORY  READ 4242 08:02:131 1073741826 1073742335"
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 8 && f[1] == "POSIX" && f[3] == "READ" && f[4] == pid
            && f[5].endsWith(inode) && f[6] == "1073741826")
            return true;
    }
    return false;
}

} // namespace kq::test
