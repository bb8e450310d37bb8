#pragma once

#include "platform/db/ColumnStore.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>

namespace parvela::db {

class Database;
class SchemaCatalog;

// A running SELECT that hands its rows, a slice at a time, to a column store. The SQLite source
// steps the statement itself; the other reads through the Qt driver.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The result's columns with their kinds; known once the statement ran.
    virtual QList<StoreColumn> columns() const = 0;
    // Appends up to maxRows rows; returns false once the result is exhausted. Throws DbError.
    virtual bool fetch(ColumnStore &store, int maxRows) = 0;

    // The source for a statement on a connection; the statement runs here (errors are thrown).
    // The catalogue, when given, supplies kinds the driver does not tell (booleans on MariaDB).
    // Streamed, a MariaDB result is read as the server sends it rather than taken whole (SQLite
    // always steps as it goes).
    static std::unique_ptr<RowSource> start(Database &database, SchemaCatalog *catalog, const QString &sql,
                                            const QVariantList &params, bool streamed = false);
};

// The columns with the kinds the catalogue declares for those that come from a table's column
// (those the driver cannot tell, as booleans on MariaDB); a column of no known table keeps its own.
QList<StoreColumn> withCatalogKinds(QList<StoreColumn> columns, SchemaCatalog *catalog);

} // namespace parvela::db
