#pragma once

#include <QElapsedTimer>
#include <string>

struct sqlite3;

namespace parvela::db {

class Database;

// Background work that writes a SQLite file in short transactions (filling a text index) lets the
// program's own writes to the same file go first. Its connection is listed as giving way while a
// GivesWayToWriters lives; while it does work that may be broken off (a BreakableWork), another
// connection of the program that finds the file locked breaks it off (sqlite3_interrupt): the
// statement under way fails (as interrupted, or with another error when the interruption reached
// SQLite's own statements inside it), and the work's transaction is to be rolled back whole; the
// writer gets the file once that is done. A commit or a rollback is never broken off: the work
// stops being breakable before either. The connection may still be left inside the transaction
// (SQLite keeps an interruption in force while any of its statements is open, and a text index
// keeps one open): closing it is what rolls the transaction back for sure.
class GivesWayToWriters {
public:
    explicit GivesWayToWriters(const Database &database);
    ~GivesWayToWriters();

    // Whether a writer broke off the latest breakable work: its failure was the writer's doing.
    bool brokeOff() const;

    GivesWayToWriters(const GivesWayToWriters &) = delete;
    GivesWayToWriters &operator=(const GivesWayToWriters &) = delete;

private:
    sqlite3 *m_handle;
};

// The work of a connection, inside its transaction, that a writer may break off while this lives;
// nothing on a connection that is not listed as giving way.
class BreakableWork {
public:
    explicit BreakableWork(const Database &database);
    ~BreakableWork();

    BreakableWork(const BreakableWork &) = delete;
    BreakableWork &operator=(const BreakableWork &) = delete;

private:
    sqlite3 *m_handle;
};

// How a connection of the program waits for a file another connection has locked: it breaks off
// the breakable work on that file at once and asks again every millisecond, for up to the time-out.
// Installed on the connection (its busy handler); this object outlives the connection's handle.
class LockedFileWait {
public:
    void install(sqlite3 *handle, int timeoutMilliseconds);

private:
    static int onBusy(void *wait, int tries);

    sqlite3 *m_handle = nullptr;
    std::string m_file;
    int m_timeoutMilliseconds = 0;
    QElapsedTimer m_waiting;
};

} // namespace parvela::db
