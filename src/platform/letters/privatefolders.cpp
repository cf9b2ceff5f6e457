#include "platform/letters/privatefolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kq::platform::letters {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

const QString kProgram = QStringLiteral("/kq-730");

// Each letter's folder "cartas/NAME" is held through the lock of the file
// "travas-cartas/NAME.trava": the lock is taken before the folder exists and
// a folder is removed only by whoever holds its lock, so no copy of the
// program removes another's folder between its making and its locking.
const QString kLockSuffix = QStringLiteral(".trava");

QString locksFolder()
{
    return QFileInfo(filledLettersFolder()).absolutePath() + QStringLiteral("/travas-cartas");
}

QString lockOf(const QString &folder)
{
    return locksFolder() + QLatin1Char('/') + QFileInfo(folder).fileName() + kLockSuffix;
}

// The folders of the letters this copy of the program wrote, each held under
// a lock (flock) that the system lets go of when the copy ends.
struct HeldFolder
{
    QString path;
    int fd;
};

std::vector<HeldFolder> &heldFolders()
{
    static std::vector<HeldFolder> held;
    return held;
}

// The descriptor still names the file at `path` (no one removed or made it
// anew in between).
bool stillNamed(int fd, const QString &path)
{
    struct stat open
    {};
    struct stat named
    {};
    return ::fstat(fd, &open) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Takes the lock of `lockPath`, making the file when `make` (only when it
// does not exist yet); the descriptor, or -1 when another copy holds it or
// it cannot be had.
int takeLock(const QString &lockPath, bool make)
{
    const int flags = O_RDWR | O_CLOEXEC | (make ? O_CREAT | O_EXCL : 0);
    const int fd = ::open(QFile::encodeName(lockPath).constData(), flags, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd, lockPath)) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

// Lets go of a lock whose folder is gone, removing its file first.
void release(const QString &lockPath, int fd)
{
    ::unlink(QFile::encodeName(lockPath).constData());
    ::close(fd);
}

// The letters' folders the word processor has removed, once it read their
// letter, are let go of.
void forgetRemovedFolders()
{
    std::erase_if(heldFolders(), [](const HeldFolder &h) {
        if (QFileInfo::exists(h.path))
            return false;
        release(lockOf(h.path), h.fd);
        return true;
    });
}

// A name for a new folder of a letter.
QString randomName()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name;
    for (int i = 0; i < 8; ++i)
        name
            += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return name;
}

// Removes the folder (or the lock of a folder already gone) unless a
// running copy holds it.
void removeUnlessHeld(const QString &folder)
{
    const QString lockPath = lockOf(folder);
    int fd = takeLock(lockPath, false);
    if (fd < 0 && errno == ENOENT)
        fd = takeLock(lockPath, true); // left without its lock: lock it to remove it
    if (fd < 0)
        return;
    QDir(folder).removeRecursively();
    release(lockPath, fd);
}

} // namespace

bool makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The levels still missing, from the top down.
    QStringList missing;
    for (QString p = clean; !p.isEmpty() && !QFileInfo::exists(p);
         p = QFileInfo(p).absolutePath()) {
        missing.prepend(p);
        if (p == QFileInfo(p).absolutePath())
            break;
    }
    for (const QString &p : missing) {
        if (!QDir().mkdir(p) && !QFileInfo(p).isDir())
            return false;
        QFile::setPermissions(p, kOwnerOnly);
    }
    return QFileInfo(clean).isDir() && QFile::setPermissions(clean, kOwnerOnly);
}

QString letterCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + kProgram;
}

QString filledLettersFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base + kProgram + QStringLiteral("/cartas");
}

QString newFilledLetterPath(const QString &title)
{
    const QString folder = filledLettersFolder();
    if (!makePrivateFolder(QFileInfo(folder).absolutePath()) || !makePrivateFolder(folder)
        || !makePrivateFolder(locksFolder()))
        return QString();
    forgetRemovedFolders();
    // Two letters from one template at once each get a folder of their own,
    // locked before it is made.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString own = folder + QLatin1Char('/') + randomName();
        const int fd = takeLock(lockOf(own), true);
        if (fd < 0)
            continue;
        if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0) {
            release(lockOf(own), fd);
            continue;
        }
        heldFolders().push_back({own, fd});
        return own + QLatin1Char('/') + title + QStringLiteral(".fodt");
    }
    return QString();
}

void removeFilledLetters()
{
    QDir folder(filledLettersFolder());
    if (!folder.exists() || !makePrivateFolder(locksFolder()))
        return;
    const QFileInfoList left = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : left) {
        if (entry.isDir() && !entry.isSymLink())
            removeUnlessHeld(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    // The locks of folders already gone.
    const QStringList locks
        = QDir(locksFolder())
              .entryList({QLatin1Char('*') + kLockSuffix}, QDir::Files | QDir::Hidden);
    for (const QString &lock : locks)
        removeUnlessHeld(folder.filePath(lock.chopped(kLockSuffix.size())));
}

} // namespace kq::platform::letters
