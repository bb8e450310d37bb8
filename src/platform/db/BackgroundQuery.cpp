#include "platform/db/BackgroundQuery.h"

#include "platform/db/Database.h"
#include "platform/db/RowSource.h"
#include "platform/db/ScriptStatementGuard.h"
#include "platform/system/LogCategories.h"
#include "platform/text/Translate.h"

#include <mysql.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>

namespace parvela::db {

namespace {

// A piece goes out once it holds a row and this long has passed since the last one, or once it
// is full. Pieces of a result read into stores hold few rows at first, so that the first rows
// show at once, and each one twice as many as the one before up to the largest, so that a large
// result is handed over in few pieces.
constexpr int PieceMilliseconds = 20;
constexpr int FirstPieceRows = 2048;
constexpr int LargestPieceRows = 8192;

bool pieceIsDue(qsizetype rows, qsizetype fullAt, const QElapsedTimer &sincePiece)
{
    return rows >= fullAt || (rows > 0 && sincePiece.elapsed() >= PieceMilliseconds);
}

// The codes of a statement stopped by sqlite3_interrupt or KILL QUERY.
bool isInterruption(const DbError &error)
{
    const QString code = error.nativeCode();
    return code == QLatin1String("9") || code == QLatin1String("1317");
}

} // namespace

BackgroundQuery::BackgroundQuery(Database &foreground, std::function<void()> arrived)
    : m_foreground(foreground), m_arrived(std::move(arrived))
{
    m_thread = std::thread([this] { run(); });
}

BackgroundQuery::~BackgroundQuery()
{
    unsigned long toKill = 0;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        ++m_lastJob;
        m_pending.reset();
        toKill = interruptRunning();
    }
    m_wake.notify_all();
    m_delivered.notify_all();
    killOnServer(toKill);
    m_thread.join();
    m_killer.reset();
}

quint64 BackgroundQuery::start(const QString &sql, const QVariantList &params, BackgroundReading reading)
{
    quint64 number = 0;
    unsigned long toKill = 0;
    {
        std::lock_guard lock(m_mutex);
        number = ++m_lastJob;
        m_pieces.clear();
        toKill = interruptRunning();
        m_pending = Job{number, sql, params, reading};
    }
    m_wake.notify_all();
    m_delivered.notify_all();
    killOnServer(toKill);
    return number;
}

void BackgroundQuery::cancel()
{
    unsigned long toKill = 0;
    {
        std::lock_guard lock(m_mutex);
        ++m_lastJob;
        m_pieces.clear();
        m_pending.reset();
        toKill = interruptRunning();
    }
    m_delivered.notify_all();
    killOnServer(toKill);
}

void BackgroundQuery::interrupt()
{
    unsigned long toKill = 0;
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = m_lastJob;
        if (m_running == m_lastJob && m_running != 0) {
            if (m_sqlite)
                sqlite3_interrupt(m_sqlite);
            else if ((toKill = m_serverThread) != 0)
                ++m_killsUnderWay;
        }
    }
    killOnServer(toKill);
}

bool BackgroundQuery::isInterrupted(quint64 job)
{
    std::lock_guard lock(m_mutex);
    return m_interrupted == job;
}

unsigned long BackgroundQuery::interruptRunning()
{
    if (m_running == 0 || m_running == m_lastJob)
        return 0;
    if (m_sqlite) {
        sqlite3_interrupt(m_sqlite);
        return 0;
    }
    if (m_serverThread != 0)
        ++m_killsUnderWay;
    return m_serverThread;
}

void BackgroundQuery::killOnServer(unsigned long serverThread)
{
    if (serverThread == 0)
        return;
    // A kill that arrives after its statement ended would stop the next one, so the worker starts
    // no statement until the kill is done (one stopped all the same is run once more). The kill goes
    // over a connection of its own, so that it does not wait for the window's connection.
    try {
        if (!m_killer)
            m_killer = Database::open(m_foreground.spec());
        m_killer->execute(QStringLiteral("KILL QUERY %1").arg(serverThread));
    } catch (const std::exception &error) {
        // The statement goes on to its end; its pieces are dropped all the same.
        qCWarning(log::database) << "A search under way could not be stopped on the server:" << error.what();
    }
    {
        std::lock_guard lock(m_mutex);
        --m_killsUnderWay;
    }
    m_wake.notify_all();
}

std::vector<BackgroundPiece> BackgroundQuery::take(quint64 job, bool wait)
{
    std::unique_lock lock(m_mutex);
    if (wait)
        m_delivered.wait(lock, [&] { return !m_pieces.empty() || job != m_lastJob; });
    std::vector<BackgroundPiece> pieces;
    if (job == m_lastJob)
        pieces.swap(m_pieces);
    return pieces;
}

bool BackgroundQuery::isCancelled(quint64 job)
{
    std::lock_guard lock(m_mutex);
    return m_stop || job != m_lastJob;
}

void BackgroundQuery::push(quint64 job, BackgroundPiece piece)
{
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        if (job != m_lastJob)
            return;
        first = m_pieces.empty();
        m_pieces.push_back(std::move(piece));
    }
    m_delivered.notify_all();
    if (first && m_arrived)
        m_arrived();
}

void BackgroundQuery::run()
{
    std::unique_ptr<Database> connection;
    // Connected before the first statement comes, so that it starts at once. A connection that
    // cannot be made now is tried again, and its failure told, by the first statement.
    try {
        connect(connection);
    } catch (const std::exception &error) {
        qCInfo(log::database) << "The background connection is left to the first statement:" << error.what();
    }
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // A kill still on its way to the server would stop the next statement instead.
            m_wake.wait(lock, [this] { return m_stop || (m_pending.has_value() && m_killsUnderWay == 0); });
            if (m_stop)
                break;
            job = std::move(*m_pending);
            m_pending.reset();
            m_running = job.number;
        }
        execute(connection, job);
        std::lock_guard lock(m_mutex);
        m_running = 0;
    }
    {
        std::lock_guard lock(m_mutex);
        m_sqlite = nullptr;
        m_serverThread = 0;
    }
    connection.reset();
}

void BackgroundQuery::execute(std::unique_ptr<Database> &connection, const Job &job)
{
    for (int attempt = 0;; ++attempt) {
        try {
            connect(connection);
            if (job.reading == BackgroundReading::ScriptValues)
                streamScriptValues(*connection, job);
            else
                stream(*connection, job);
            return;
        } catch (const DbError &error) {
            if (isCancelled(job.number))
                return;
            if (attempt == 0 && isInterruption(error) && !isInterrupted(job.number))
                continue;
            fail(job, error.message(), error.kind());
            return;
        } catch (const std::exception &error) {
            // Nothing may leave the worker's thread: what went wrong ends the statement and is told.
            qCWarning(log::database) << "A search ended with an error:" << error.what();
            fail(job, text::translate(QStringLiteral("La búsqueda no ha podido terminar: %1")).arg(QString::fromUtf8(error.what())));
            return;
        } catch (...) {
            qCWarning(log::database) << "A search ended with an unknown error";
            fail(job, text::translate(QStringLiteral("La búsqueda no ha podido terminar: %1")).arg(QStringLiteral("?")));
            return;
        }
    }
}

void BackgroundQuery::connect(std::unique_ptr<Database> &connection)
{
    if (connection)
        return;
    connection = Database::open(m_foreground.spec());
    std::lock_guard lock(m_mutex);
    m_sqlite = connection->sqliteHandle();
    if (MYSQL *handle = connection->mariaDbHandle())
        m_serverThread = mysql_thread_id(handle);
}

void BackgroundQuery::fail(const Job &job, const QString &message, DbErrorKind kind)
{
    if (isCancelled(job.number))
        return;
    BackgroundPiece failure;
    failure.finished = true;
    failure.error = message;
    failure.errorKind = kind;
    push(job.number, std::move(failure));
}

void BackgroundQuery::stream(Database &connection, const Job &job)
{
    if (isCancelled(job.number))
        return;
    if (isInterrupted(job.number)) {
        fail(job, text::translate(QStringLiteral("La consulta se ha detenido a petición del usuario.")));
        return;
    }
    const std::unique_ptr<RowSource> source = RowSource::start(connection, nullptr, job.sql, job.params, true);
    const QList<StoreColumn> columns = source->columns();
    BackgroundPiece head;
    head.columns = columns;
    push(job.number, std::move(head));
    auto rows = std::make_unique<ColumnStore>();
    rows->reset(columns);
    QElapsedTimer sincePiece;
    sincePiece.start();
    int pieceRows = FirstPieceRows;
    bool more = true;
    while (more) {
        if (isCancelled(job.number))
            return;
        more = source->fetch(*rows, 1);
        if (pieceIsDue(rows->rowCount(), pieceRows, sincePiece)) {
            if (rows->rowCount() >= pieceRows)
                pieceRows = std::min(2 * pieceRows, LargestPieceRows);
            BackgroundPiece piece;
            piece.rows = std::move(rows);
            push(job.number, std::move(piece));
            rows = std::make_unique<ColumnStore>();
            rows->reset(columns);
            sincePiece.restart();
        }
    }
    BackgroundPiece last;
    if (rows->rowCount() > 0)
        last.rows = std::move(rows);
    last.finished = true;
    push(job.number, std::move(last));
}

void BackgroundQuery::streamScriptValues(Database &connection, const Job &job)
{
    if (isCancelled(job.number))
        return;
    // SQLite's authorizer is asked while the statement is prepared on this connection, so the
    // guard is put on it; it also refuses a text of more than one statement.
    const ScriptStatementGuard guard(connection);
    try {
        QSqlQuery query = connection.run(guard.check(job.sql), job.params);
        const QSqlRecord record = query.record();
        BackgroundPiece head;
        head.columns.emplace();
        for (int c = 0; c < record.count(); ++c) {
            StoreColumn column;
            column.name = record.fieldName(c);
            head.columns->append(column);
        }
        push(job.number, std::move(head));
        BackgroundPiece piece;
        QElapsedTimer sincePiece;
        sincePiece.start();
        while (query.next()) {
            if (isCancelled(job.number))
                return;
            piece.values.push_back(rowValues(query, record.count()));
            if (pieceIsDue(qsizetype(piece.values.size()), FirstPieceRows, sincePiece)) {
                push(job.number, std::exchange(piece, BackgroundPiece()));
                sincePiece.restart();
            }
        }
        if (query.lastError().isValid())
            throw DbError::fromSql(query.lastError());
        piece.finished = true;
        push(job.number, std::move(piece));
    } catch (const DbError &error) {
        throw guard.explain(error);
    }
}

} // namespace parvela::db
