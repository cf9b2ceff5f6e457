#pragma once

#include <QProcess>
#include <QString>

namespace kq::test {

// Another program on a data file through plain SQLite (the sqlite3 tool): it
// opens the file, runs `sql` and closes it, as a second desk, a backup or
// "kq-730 --check-data" would. Its output, trimmed; ok says whether it ran
// without error.
QString outsideSqlite(const QString &db, const QString &sql, bool *ok = nullptr);

// Another program (the sqlite3 tool) that holds the write lock of a file in
// rollback-journal mode (BEGIN EXCLUSIVE) until it goes.
class OutsideLock
{
public:
    explicit OutsideLock(const QString &db);
    ~OutsideLock();
    bool held() const { return m_held; }

    OutsideLock(const OutsideLock &) = delete;
    OutsideLock &operator=(const OutsideLock &) = delete;

private:
    QProcess m_process;
    bool m_held = false;
};

// Linux: whether this process holds SQLite's shared lock on the file (a read
// lock from byte 0x40000002, as /proc/locks lists it).
bool holdsSharedLock(const QString &path);

} // namespace kq::test
