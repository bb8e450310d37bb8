/*
 * Runs a script query's SQL against a database connection and loads the result into the in-memory
 * data set, or runs a statement that returns no rows. Every run first binds the named parameters
 * (`boundStatement`) and then asks for the connection (`database`), so a missing parameter or
 * connection throws a `ScriptError` before anything reaches the database. A normal open reads
 * every row through the guard in one go. With fetch on demand, a `BackgroundRows` reader takes the
 * first chunk at open; `fetchMore` takes later chunks, and `close` cancels a read still in
 * progress. `m_backgroundPending` tells these three steps whether the background result still has
 * rows to give.
 */
#include "platform/script/SqlQueryDataSet.h"

#include "platform/db/BackgroundRows.h"
#include "platform/db/Database.h"
#include "platform/db/GuardedStatement.h"
#include "platform/db/NamedParameters.h"
#include "platform/db/ScriptStatementGuard.h"
#include "platform/script/ScriptError.h"

#include <QSqlError>
#include <QSqlRecord>

namespace parvela::script {

SqlQueryDataSet::SqlQueryDataSet(ConnectionProvider connection, QObject *parent)
    : MemoryDataSet(parent), m_connection(std::move(connection)), m_sql(new StringListObject(this))
{
    // Scripts see this object under the class name given here rather than the C++ class name.
    setProperty("scriptClass", QStringLiteral("TADOQuery"));
}

SqlQueryDataSet::~SqlQueryDataSet() = default;

void SqlQueryDataSet::setParameter(const QString &name, const QVariant &value)
{
    // Keys are stored lower-cased, so ":Cliente" and ":CLIENTE" set the same value, and a second
    // set replaces the first.
    m_parameters.insert(name.toLower(), value);
}

QVariant SqlQueryDataSet::parameter(const QString &name) const
{
    return m_parameters.value(name.toLower());
}

parvela::db::Database &SqlQueryDataSet::database() const
{
    // An unset provider and a provider that returns null both end in the same script error, which
    // carries the query's object name.
    parvela::db::Database *db = m_connection ? m_connection() : nullptr;
    if (!db)
        throw ScriptError(scriptMessage("La consulta '%1' no tiene conexión").arg(objectName()));
    return *db;
}

QString SqlQueryDataSet::boundStatement(QVariantList &values) const
{
    // The default text is used only when the SQL text is blank after trimming and a default has
    // been set; otherwise the text is used as written, even if it is empty.
    const QString text = sqlText().trimmed().isEmpty() && m_defaultSql ? m_defaultSql() : sqlText();
    const parvela::db::NamedStatement statement = parvela::db::readNamedParameters(text);
    // One value is appended for each place a name appears, so "WHERE a = :X OR b = :x" yields two
    // copies of the value for "x", one for each "?".
    for (const QString &written : statement.names) {
        const QString name = written.toLower();
        // Checked for every name before any value reaches the database, so a statement never runs
        // with a parameter left unbound.
        if (!m_parameters.contains(name))
            throw ScriptError(scriptMessage("Parámetro sin valor: '%1'").arg(name));
        values.append(m_parameters.value(name));
    }
    return statement.positional;
}

namespace {
// Reads every row from the query's current place.
std::vector<QVariantList> readRows(QSqlQuery &query, int fieldCount)
{
    std::vector<QVariantList> rows;
    // next() also returns false when reading fails, so the error is checked once after the loop
    // rather than inside it.
    while (query.next())
        rows.push_back(parvela::db::rowValues(query, fieldCount));
    if (query.lastError().isValid())
        throw parvela::db::DbError::fromSql(query.lastError());
    return rows;
}
// Number of rows taken from the background reader on each fetch, both at open and in each
// fetchMore.
constexpr qsizetype fetchChunk = 256;
} // namespace

void SqlQueryDataSet::load()
{
    // Cleared first so that, if binding or the connection throws, a later fetchMore does not read
    // from an old background result.
    m_backgroundPending = false;
    QVariantList values;
    const QString statement = boundStatement(values);
    parvela::db::Database &db = database();
    if (m_fetchOnDemand) {
        loadInBackground(db, statement, values);
        return;
    }
    QStringList fields;
    std::vector<QVariantList> rows;
    // The work may be called more than once; the fields and rows are replaced on each call, so the
    // data set gets the columns and rows of the last call.
    guarded(statement, [&](parvela::db::Database &db, const QString &single) {
        QSqlQuery query = db.run(single, values);
        const QSqlRecord record = query.record();
        fields.clear();
        for (int i = 0; i < record.count(); ++i)
            fields << record.fieldName(i);
        rows = readRows(query, int(fields.size()));
    });
    setData(fields, std::move(rows));
}

void SqlQueryDataSet::loadInBackground(parvela::db::Database &db, const QString &statement, const QVariantList &values)
{
    // The long-statement question is not put here: the window does not wait for the statement,
    // and the report's stop ends it. On MariaDB the guard reads the statement here, before it
    // runs; on SQLite it is put on the background connection, where the statement is prepared,
    // and the rows come typed as a query on this connection types them.
    using parvela::db::BackgroundReading;
    // SQLite statements go to the reader unchecked, and other engines are checked by the guard on
    // this connection before starting.
    const bool sqlite = db.engine() == parvela::db::Engine::Sqlite;
    const QString single = sqlite ? statement : parvela::db::ScriptStatementGuard(db).check(statement);
    // The reader is kept between opens and built again only on the first open or when the provider
    // now returns a different connection.
    if (!m_background || m_backgroundDatabase != &db) {
        m_background.reset();
        m_background = std::make_unique<parvela::db::BackgroundRows>(db, [this] {
            QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection);  // wakes a waiting thread
        });
        m_backgroundDatabase = &db;
    }
    const QStringList fields = m_background->start(single, values, m_rowWait,
                                                   sqlite ? BackgroundReading::ScriptValues : BackgroundReading::Columns);
    std::vector<QVariantList> rows = m_background->fetch(int(fetchChunk), m_rowWait);
    // Pending stays true only while the reader has more rows, which lets fetchMore go on asking
    // for them.
    m_backgroundPending = !m_background->atEnd();
    setData(fields, std::move(rows));
}

bool SqlQueryDataSet::fetchMore()
{
    // A closed data set, or a result that is fully read, reports no further rows without touching
    // the reader.
    if (!m_backgroundPending || !isActive())
        return false;
    std::vector<QVariantList> rows = m_background->fetch(int(fetchChunk), m_rowWait);
    m_backgroundPending = !m_background->atEnd();
    // An empty chunk still updates the pending flag; the false result tells the cursor that
    // nothing was added.
    const bool got = !rows.empty();
    appendRows(std::move(rows));
    return got;
}

void SqlQueryDataSet::close()
{
    // Only a read still in progress is cancelled, so closing a fully read or non-background query
    // never touches the reader.
    if (m_backgroundPending)
        m_background->cancel();
    m_backgroundPending = false;
    MemoryDataSet::close();
}

int SqlQueryDataSet::execSql()
{
    QVariantList values;
    const QString statement = boundStatement(values);
    int touched = 0;
    // If the guard calls the work more than once, the count kept is the one from the last call.
    guarded(statement, [&](parvela::db::Database &db, const QString &single) { touched = db.execute(single, values); });
    return touched;
}

void SqlQueryDataSet::guarded(const QString &statement,
                              const std::function<void(parvela::db::Database &, const QString &)> &work) const
{
    parvela::db::runGuarded(database(), statement, work);
}

} // namespace parvela::script
