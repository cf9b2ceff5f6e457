#include "shell/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kq::shell {

namespace {

// A folder that only this account can write: its own, no link, no write
// bits for the group or others.
bool privateFolder(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Where the lock lives: the user's runtime folder, or else a folder of the
// user's own that the program makes. Empty when neither can be trusted.
QString lockFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && privateFolder(runtime))
        return QFile::decodeName(runtime);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty() || !QDir().mkpath(base))
        return QString();
    const QByteArray own = QFile::encodeName(base + QStringLiteral("/kq-730"));
    ::mkdir(own.constData(), 0700);
    return privateFolder(own) ? QFile::decodeName(own) : QString();
}

} // namespace

SingleInstance::SingleInstance(const QString &programFolder)
{
    const QString dir = lockFolder();
    if (dir.isEmpty())
        return;
    const QByteArray id
        = QCryptographicHash::hash(QFileInfo(programFolder).absoluteFilePath().toUtf8(),
                                   QCryptographicHash::Sha1)
              .toHex()
              .left(16);
    m_path = dir + QStringLiteral("/kq-730-") + QString::fromLatin1(id) + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SingleInstance::tryAcquire()
{
    if (m_fd >= 0 || m_path.isEmpty())
        return true; // no place for a lock: do not keep the user out
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true; // no place for a lock: do not keep the user out
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

} // namespace kq::shell
