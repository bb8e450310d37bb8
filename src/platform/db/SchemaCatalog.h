#pragma once

#include "platform/db/FieldKind.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace parvela::db {

class Database;

struct ColumnInfo {
    QString name;            // as the database spells it
    QString declaredType;    // as declared
    FieldKind kind = FieldKind::Text;
    int size = 0;            // characters of a text column, 0 when unbounded
    bool required = false;   // NOT NULL without a default (and not generated)
    bool primaryKey = false;
    bool autoIncrement = false;
};

// The columns of the tables of one connection, read from the declarations (PRAGMA table_info on
// SQLite, information_schema on MariaDB) and kept until refreshed. Table and column names are
// matched without regard to case, as the stored SQL and the user-defined columns name them.
class SchemaCatalog {
public:
    explicit SchemaCatalog(Database &database) : m_database(database) {}

    // The columns of a table in declaration order; empty when there is no such table.
    const QList<ColumnInfo> &columns(const QString &table);
    // One column, or null when the table has no column of that name.
    const ColumnInfo *column(const QString &table, const QString &name);
    bool hasTable(const QString &table);
    // The table's name as the database spells it, or an empty text when there is none.
    QString tableName(const QString &table);
    QStringList primaryKey(const QString &table);

    // An identifier checked against the catalogue and quoted for the engine; throws DbError
    // (NotFound) for a table or column that does not exist.
    QString quotedTable(const QString &table);
    QString quotedColumn(const QString &table, const QString &column);

    // Forgets what was read, so the next question reads the declarations again (after a column
    // was added or dropped). An empty name forgets every table.
    void refresh(const QString &table = {});

    Database &database() const { return m_database; }

private:
    QList<ColumnInfo> readColumns(const QString &table) const;
    QList<ColumnInfo> readSqliteColumns(const QString &table) const;
    QList<ColumnInfo> readMariaDbColumns(const QString &table) const;

    Database &m_database;
    QHash<QString, QList<ColumnInfo>> m_tables;   // by upper-case table name
    QHash<QString, QString> m_names;              // upper-case name -> spelling
    bool m_namesRead = false;
};

} // namespace parvela::db
