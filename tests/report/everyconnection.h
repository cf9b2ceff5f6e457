#pragma once

// Runs a function on every SQLite connection the program opens while it
// lives, on the thread that opens it: the database's own connection once it
// is opened again, and the connections a report reads through on other
// threads.

#include <sqlite3.h>

#include <functional>
#include <utility>

namespace kq::test {

class EveryConnection
{
public:
    explicit EveryConnection(std::function<void(sqlite3 *)> opened)
    {
        s_opened = std::move(opened);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&entry));
    }
    ~EveryConnection()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&entry));
        s_opened = nullptr;
    }
    EveryConnection(const EveryConnection &) = delete;
    EveryConnection &operator=(const EveryConnection &) = delete;

private:
    static int entry(sqlite3 *db, const char **, const sqlite3_api_routines *)
    {
        s_opened(db);
        return SQLITE_OK;
    }
    static inline std::function<void(sqlite3 *)> s_opened;
};

} // namespace kq::test
