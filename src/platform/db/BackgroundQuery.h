#pragma once

#include "platform/db/ColumnStore.h"
#include "platform/db/DbError.h"

#include <QString>
#include <QVariantList>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct sqlite3;

namespace parvela::db {

class Database;

// How a statement's rows are read in the background.
// - Columns: into column pieces (ColumnStore), typed by the columns' declared kinds.
// - ScriptValues: a statement that a script or a report template wrote. It runs under
//   ScriptStatementGuard on the background connection, which refuses what the guard refuses on the
//   window's connection with the same messages, and its rows come as the Qt driver reads them,
//   each value typed as a script's query on the window's connection types it.
enum class BackgroundReading { Columns, ScriptValues };

// What a statement run in the background has sent since it was last asked: its columns (first
// piece only), rows, and whether it has ended, with the error that ended it if any.
struct BackgroundPiece {
    std::optional<QList<StoreColumn>> columns;
    std::unique_ptr<ColumnStore> rows;
    std::vector<QVariantList> values;  // the rows of a statement read as ScriptValues
    bool finished = false;
    QString error;
    DbErrorKind errorKind = DbErrorKind::Other;
};

// Runs statements one at a time on a thread of its own, over a connection of its own to the
// foreground connection's database, and hands their rows over in pieces as they come: a piece
// goes out as soon as it holds a row and a short while has passed, so a rare match shows at once
// and a common one streams. A statement without rows (a change of a table's definition) sends
// its end alone. Starting a statement cancels the one under way: SQLite is interrupted, MariaDB
// is sent KILL QUERY over a third connection, opened the first time. The thread opens its
// connection as it starts, before any statement comes, and closes it when this object goes.
class BackgroundQuery {
public:
    // arrived is called on the worker's thread when pieces wait and none were waiting before.
    BackgroundQuery(Database &foreground, std::function<void()> arrived);
    ~BackgroundQuery();

    BackgroundQuery(const BackgroundQuery &) = delete;
    BackgroundQuery &operator=(const BackgroundQuery &) = delete;

    // Starts a statement (after cancelling any other); returns its number.
    quint64 start(const QString &sql, const QVariantList &params, BackgroundReading reading = BackgroundReading::Columns);
    // Cancels the statement under way or waiting; its pieces are dropped.
    void cancel();
    // Stops the newest statement, under way or waiting, the way cancel does, but keeps its end: its
    // last piece says how it ended (stopped, or done when it had ended before the stop came).
    void interrupt();
    // The pieces of statement job that arrived; with wait, blocks until one has.
    std::vector<BackgroundPiece> take(quint64 job, bool wait);

private:
    struct Job {
        quint64 number = 0;
        QString sql;
        QVariantList params;
        BackgroundReading reading = BackgroundReading::Columns;
    };

    void run();
    // Opens the worker's connection unless it is open; throws what opening it threw.
    void connect(std::unique_ptr<Database> &connection);
    void execute(std::unique_ptr<Database> &connection, const Job &job);
    void stream(Database &connection, const Job &job);
    void streamScriptValues(Database &connection, const Job &job);
    bool isCancelled(quint64 job);
    void push(quint64 job, BackgroundPiece piece);
    // The statement ends with the message, unless it was cancelled.
    void fail(const Job &job, const QString &message, DbErrorKind kind = DbErrorKind::Other);
    bool isInterrupted(quint64 job);
    // With m_mutex held: interrupts a SQLite statement at once; returns the server's thread to send
    // KILL QUERY to (0 when none), which killOnServer does once the mutex is free; the worker
    // starts no statement until it has.
    unsigned long interruptRunning();
    void killOnServer(unsigned long serverThread);

    Database &m_foreground;
    std::function<void()> m_arrived;
    std::mutex m_mutex;
    std::condition_variable m_wake;       // the worker waits for a job
    std::condition_variable m_delivered;  // a foreground take waits for a piece
    std::optional<Job> m_pending;
    quint64 m_lastJob = 0;                // the newest job handed out; older ones are cancelled
    quint64 m_running = 0;                // the job the worker runs, 0 when idle
    quint64 m_interrupted = 0;            // a job stopped by interrupt(), to end as stopped
    std::vector<BackgroundPiece> m_pieces; // of m_lastJob only
    sqlite3 *m_sqlite = nullptr;          // the worker's handles, for cancelling
    unsigned long m_serverThread = 0;
    int m_killsUnderWay = 0;              // KILL QUERY sent and not yet done: no statement starts
    bool m_stop = false;
    std::unique_ptr<Database> m_killer;   // on the thread that starts and cancels statements
    std::thread m_thread;
};

} // namespace parvela::db
