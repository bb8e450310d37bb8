#pragma once

#include "platform/db/ConnectionSpec.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace parvela::testing {

// The database back ends a test runs on: SQLite always, MariaDB when PARVELA_TEST_MARIADB names a
// server ("host=...;port=...;user=...;password=..."), as `make test` always does. A MariaDB that is
// named but cannot be reached fails the test; it is never skipped.
struct BackEnd {
    QString name;          // "sqlite" or "mariadb"
    db::Engine engine;
};

QList<BackEnd> backEnds();

// Adds a QTest column "backEnd" and one row per back end, for data-driven tests. Call it in a
// *_data() slot, after adding any other columns, when the test has no other data.
void addBackEndRows();
// The back end of the current data row.
BackEnd currentBackEnd();

// A fresh, empty database on a back end, dropped or deleted when this object goes.
class ScratchDatabase {
public:
    ScratchDatabase(const BackEnd &backEnd, const QString &tag);
    ~ScratchDatabase();

    db::Database &database() { return *m_database; }
    // What opens another connection to the same database (a second user, a second process).
    const db::ConnectionSpec &spec() const { return m_spec; }
    // Opens one more connection to it.
    std::unique_ptr<db::Database> openAnother() const;
    // A folder that lives as long as this object (the SQLite file lies in it).
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    db::ConnectionSpec m_spec;
    std::unique_ptr<db::Database> m_database;
};

// The MariaDB server named by PARVELA_TEST_MARIADB, as a spec without a database.
db::ConnectionSpec mariaDbServerSpec();

// PARVELA_SOURCE_DIR and PARVELA_DATA_DIR, set by CTest for every test.
QString sourceDir();
QString dataFolder();

// Copies the files of the delivered data folder (not its subfolders) into the folder; the working
// files a database opened by another test has beside it (-wal, -shm, -journal) are left out.
// False when a file could not be copied.
bool copyDeliveredFiles(const QString &folder);

} // namespace parvela::testing
