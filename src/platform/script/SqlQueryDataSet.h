#pragma once

#include "platform/script/MemoryDataSet.h"
#include "platform/script/StringListObject.h"

#include <QVariantMap>
#include <memory>
#include <functional>

namespace parvela::db {
class BackgroundRows;
class Database;
}

namespace parvela::script {

// A query as scripts know it (class TADOQuery): its SQL text, named parameters (":Name"), Open to
// read every row into memory, ExecSQL for statements. Parameter values are always bound, never
// pasted into the text. The connection is asked for when the query runs.
class SqlQueryDataSet : public MemoryDataSet {
    Q_OBJECT
public:
    using ConnectionProvider = std::function<parvela::db::Database *()>;

    explicit SqlQueryDataSet(ConnectionProvider connection, QObject *parent = nullptr);
    ~SqlQueryDataSet() override;

    // The SQL a query opens with while its SQL text is empty (the program's own text for it).
    void setDefaultSql(std::function<QString()> defaultSql) { m_defaultSql = std::move(defaultSql); }
    StringListObject *sql() const { return m_sql; }
    QString sqlText() const { return m_sql->lines.join(QLatin1Char('\n')); }
    void setSqlText(const QString &text) { m_sql->setText(text); }
    // Parameters by name, case ignored.
    void setParameter(const QString &name, const QVariant &value);
    QVariant parameter(const QString &name) const;
    // Runs a statement that returns no rows; the number of rows it touched.
    int execSql();
    // Rows are read from the database as the cursor reaches them rather than all when the query
    // opens: the statement runs on a connection of its own on another thread, under the same
    // guard, and its rows are taken as they arrive.
    void setFetchOnDemand(bool on) { m_fetchOnDemand = on; }
    // What runs while rows the cursor needs are still on their way (on demand): it lets
    // the thread's other work run until something may have arrived (an event is posted to this
    // object when rows come), and returns false to give up; the statement is then stopped and
    // the data set ends where it is. Without it the cursor blocks until the rows come.
    void setRowWait(std::function<bool()> wait) { m_rowWait = std::move(wait); }
    void close() override;

protected:
    void load() override;
    bool fetchMore() override;

private:
    parvela::db::Database &database() const;
    // Runs the work on the connection with the statement kept inside the company database and
    // watched (runGuarded).
    void guarded(const QString &statement, const std::function<void(parvela::db::Database &, const QString &)> &work) const;
    // The text with ":Name" replaced by "?" and the values in the order they appear.
    QString boundStatement(QVariantList &values) const;
    // Starts the statement on the background reader and takes its first rows.
    void loadInBackground(parvela::db::Database &db, const QString &statement, const QVariantList &values);

    ConnectionProvider m_connection;
    std::function<QString()> m_defaultSql;
    StringListObject *m_sql;
    QVariantMap m_parameters;  // lower-case name -> value
    bool m_fetchOnDemand = false;
    std::function<bool()> m_rowWait;
    std::unique_ptr<parvela::db::BackgroundRows> m_background;  // on demand, made at the first open
    parvela::db::Database *m_backgroundDatabase = nullptr;       // the connection it reads beside
    bool m_backgroundPending = false;                            // its result is still being read
};

} // namespace parvela::script
