#include "data/officefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kq::data {

namespace {

constexpr mode_t kFolderMode = 0770;
constexpr mode_t kFileMode = 0660;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

bool makeOfficeFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QString p = absolute; !QFileInfo::exists(p) && !QFileInfo(p).isSymLink();
         p = QFileInfo(p).path()) {
        if (p == QFileInfo(p).path())
            break;
        missing.prepend(p);
    }
    for (const QString &p : std::as_const(missing)) {
        struct stat st;
        if (::mkdir(native(p).constData(), kFolderMode) == 0) {
            // The umask took the group's bits; the set-group-ID a folder of
            // the office's group passes on is kept.
            if (::stat(native(p).constData(), &st) == 0)
                ::chmod(native(p).constData(), (st.st_mode & S_ISGID) | kFolderMode);
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return QFileInfo(absolute).isDir();
}

bool setOfficeFileMode(const QString &path)
{
    return ::chmod(native(path).constData(), kFileMode) == 0;
}

int openOfficeLog(const QString &path)
{
    const QByteArray name = native(path);
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, kFileMode);
    if (fd >= 0) {
        ::fchmod(fd, kFileMode);
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    fd = ::open(name.constData(), flags);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

QByteArray readOfficeLine(const QString &path, qsizetype max)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes(max, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < max) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(max - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    bytes.truncate(done);
    const qsizetype end = bytes.indexOf('\n');
    return end < 0 ? bytes : bytes.left(end);
}

bool writeNewOfficeFile(const QString &path, const QByteArray &data)
{
    const QByteArray name = native(path);
    const int fd
        = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return false;
    ::fchmod(fd, kFileMode);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const bool ok = ::close(fd) == 0 && done == data.size();
    if (!ok)
        ::unlink(name.constData());
    return ok;
}

OfficeSaveFile::OfficeSaveFile(const QString &path)
    : m_path(path)
    , m_temp(path + QStringLiteral(".XXXXXX"))
{}

bool OfficeSaveFile::open()
{
    return m_temp.open();
}

bool OfficeSaveFile::commit()
{
    if (!m_temp.isOpen() || !m_temp.flush() || ::fchmod(m_temp.handle(), kFileMode) != 0
        || ::fsync(m_temp.handle()) != 0) {
        cancel();
        return false;
    }
    // rename() replaces whatever has the name, a link included, and follows nothing.
    if (::rename(native(m_temp.fileName()).constData(), native(m_path).constData()) != 0) {
        cancel();
        return false;
    }
    m_temp.setAutoRemove(false);
    m_temp.close();
    return true;
}

} // namespace kq::data
