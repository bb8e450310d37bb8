#pragma once

#include "platform/db/BackgroundQuery.h"

#include <QStringList>
#include <QVariantList>
#include <deque>
#include <functional>
#include <vector>

namespace parvela::db {

// A statement read on a connection of its own (BackgroundQuery) while the thread that asked for
// it goes on: its columns, then its rows as values, taken a few at a time as they arrive.
// When nothing has arrived yet, the caller's wait runs: it lets the thread's other work run until
// something may have come (arrived is called, on the worker's thread, whenever rows come to an
// empty queue) and returns false to give up. Without a wait the caller blocks until rows come.
class BackgroundRows {
public:
    using Wait = std::function<bool()>;

    BackgroundRows(Database &foreground, std::function<void()> arrived);

    // Starts the statement, stopping the one under way, and returns its columns once they are
    // known. Throws DbError when the statement fails. A wait that gives up stops the statement:
    // there are no columns and no rows then, and givenUp() says so.
    QStringList start(const QString &sql, const QVariantList &params, const Wait &wait,
                      BackgroundReading reading = BackgroundReading::Columns);
    // Up to maxRows more rows; fewer only when the result has ended or the wait gave up. Throws
    // DbError when the statement failed while its rows were read.
    std::vector<QVariantList> fetch(int maxRows, const Wait &wait);
    bool atEnd() const { return m_finished && m_pieces.empty(); }
    bool givenUp() const { return m_givenUp; }
    // Stops the statement under way (on MariaDB by KILL QUERY) and drops what it sent.
    void cancel();

private:
    // Moves what arrived into the queue, waiting while nothing has; false when nothing more will
    // come (the end, or the wait gave up). Throws the statement's failure.
    bool receive(const Wait &wait);
    void giveUp();

    BackgroundQuery m_query;
    quint64 m_job = 0;
    std::deque<BackgroundPiece> m_pieces;  // pieces with rows still to hand out
    int m_nextRow = 0;                     // in the front piece
    bool m_columnsKnown = false;
    QStringList m_columns;
    bool m_finished = true;
    bool m_givenUp = false;
};

} // namespace parvela::db
