#pragma once

#include "platform/script/MemoryDataSet.h"
#include "platform/script/StringListObject.h"

#include <QSqlQuery>
#include <QVariantMap>
#include <memory>
#include <functional>

namespace parvela::db {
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
    // opens (SQLite only: a MariaDB connection takes one open result at a time).
    void setFetchOnDemand(bool on) { m_fetchOnDemand = on; }
    void close() override;

protected:
    void load() override;
    bool fetchMore() override;

private:
    parvela::db::Database &database() const;
    // Runs the work on the connection with the statement kept inside the company database and
    // watched (runGuarded).
    void guarded(const QString &statement, const std::function<void(parvela::db::Database &)> &work) const;
    // The text with ":Name" replaced by "?" and the values in the order they appear.
    QString boundStatement(QVariantList &values) const;

    ConnectionProvider m_connection;
    std::function<QString()> m_defaultSql;
    StringListObject *m_sql;
    QVariantMap m_parameters;  // lower-case name -> value
    bool m_fetchOnDemand = false;
    std::unique_ptr<QSqlQuery> m_pending;  // the result still being read
};

} // namespace parvela::script
