#pragma once

// Internal to kq_data: the check of a file that runs beside its connection.
// A connection is readable at once; its writes (any statement that would
// change the file, BEGIN included) wait until the check has passed and are
// refused for good once it has found damage. Before the first write to a
// sound file, the file gets its journal mode (journal_p.h).

#include "data/dataerror.h"
#include "data/integrity.h"

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace kq::data::internal {

// InUse: another program held the file locked for longer than the busy
// timeout, so it was not checked; it is not taken for sound.
enum class CheckState { Pending, Sound, Damaged, InUse };

// Starts the check of the file of connection `db` on a connection of its own.
void startCheck(sqlite3 *db, const QString &path);
// Waits at most `milliseconds` (-1: until it ends) for the check of `db`;
// Sound for a connection whose file has no check running.
CheckState waitForCheck(sqlite3 *db, int milliseconds);
// What the check of `db` found, when Damaged.
FileCheck checkResult(sqlite3 *db);
// A file refused because its check found damage, as the error report says it.
DataError damageError(const FileCheck &check, const QString &path, const QString &source);
// Files of the program's databases (the file, its -wal, -shm and -journal)
// are opened, read, copied and renamed only through SQLite while any
// connection of the process has them open: a POSIX lock belongs to the
// process, and closing any other descriptor of the file drops every lock the
// process holds on it (another program would then checkpoint and delete the
// WAL under the open connections). Their bytes are read through SQLite's own
// descriptor.

// The first `size` bytes of the file of connection `db`, read through the
// descriptor SQLite opened (fewer when the file is shorter; empty when it
// cannot be read). Nothing is locked or unlocked.
QByteArray fileStart(sqlite3 *db, int size);
// True when the bytes begin with the SQLite 3 magic text.
bool hasSqliteMagic(const QByteArray &start);
// What is wrong with an SQLite file header, its first 100 bytes (empty when
// nothing): a page size, a format version or a fixed field SQLite does not
// write.
QString headerFault(const QByteArray &header);
// The header fault of the file of connection `db`, or that it is no SQLite
// file at all (NotADatabase); Sound when neither.
FileCheck headerCheck(sqlite3 *db);
// True when the file's WAL holds pages not yet copied into it (a -wal that is
// not empty).
bool walPending(const QString &path);
// True when the folder of `path` is on a disk mounted read-only (a CD, a
// read-only mount, a snapshot).
bool onReadOnlyDisk(const QString &path);
// The name and flags sqlite3_open_v2 opens the file `path` with: read and
// write, or on a read-only disk read only and immutable (no lock, no WAL
// index to make, so the file can be read where nothing can be written). A
// file on a read-only disk whose WAL holds saved changes is opened read only
// with its WAL, never immutable: SQLite reads it when its -shm is there, and
// fails to open it otherwise (databaseError says why).
QByteArray openName(const QString &path, int *flags);
// Tests: every disk is taken for read-only while set.
void setReadOnlyDiskForTests(bool readOnly);
// Tests: the free space of every disk, in bytes (-1: the disk's own).
void setFreeSpaceForTests(qint64 bytes);
// Stops the check of `db` (its connection is closing).
void stopCheck(sqlite3 *db);
// How long opening the file `path` waits for its check (setCheckWaitAtOpen;
// no wait where the file is too large for its check to end within it).
int checkWaitAtOpen(const QString &path);

} // namespace kq::data::internal
