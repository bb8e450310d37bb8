#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace parvela::db {

class Database;

// Rows read from MariaDB as the text the server sends, never through the binary protocol's date
// structures: client libraries of one Debian release disagree on how much of those they report
// (some give a length of 0 for every date), and a date read that way comes back empty.

// Whether a statement prepared on a MariaDB connection returns date, date-time or timestamp
// columns. Reads only the statement's metadata.
bool returnsDateColumns(const QSqlQuery &prepared);

// A statement with values, prepared on the server under a name: the statement and its values go
// to the server in user variables by a bound SET, so each value stays a parameter, and
// executeStatement() runs it through the text protocol. The server statement is released when
// this goes.
class MariaDbServerStatement {
public:
    MariaDbServerStatement(const Database &database, const QString &name, const QString &sql,
                           const QVariantList &params);
    ~MariaDbServerStatement();

    MariaDbServerStatement(const MariaDbServerStatement &) = delete;
    MariaDbServerStatement &operator=(const MariaDbServerStatement &) = delete;

    // "EXECUTE name USING @v0, ...": the text that runs the statement with its values.
    QByteArray executeStatement() const;

private:
    const Database &m_database;
    QString m_name;
    QStringList m_variables;
};

// Runs a statement that returns rows on a MariaDB connection through the text protocol, with its
// values bound as above; the query holds the whole result, positioned before its first row.
QSqlQuery runAsText(const Database &database, const QString &sql, const QVariantList &params);

} // namespace parvela::db
