#pragma once

#include "platform/db/ConnectionSpec.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace parvela::db {
class Database;
}
class MaintenanceDialogs;
class SettingsRow;

// ---- Schema upgrade ----------------------------------------------------------------------------
//
// Version.mdb holds the numbered upgrade scripts of the company database, one table per engine
// (UpgradeScriptTable): ID_VERSION, the script's number, and SQL, its text. The settings column
// DBVersion holds the number of the last script applied; a database without the column is at 0.
// Each script runs in a transaction of its own together with the new DBVersion, so a failure
// leaves the database at the previous script. On MariaDB a statement that changes the schema
// commits at once, so its scripts are written to run again safely (IF NOT EXISTS ...).

// The table of Version.mdb whose scripts apply to a database on this engine.
QString UpgradeScriptTable(parvela::db::Engine engine);

// The statements of a script: each ends with a line whose last character, trailing blanks aside,
// is ";"; a ";" inside a line does not end one. Text after the last such line is a statement too.
QStringList SplitUpgradeScript(const QString &script);

// The schema version the database is at (DBVersion; 0 when the column or the row is missing).
int StoredSchemaVersion(parvela::db::Database &db);

// Applies the scripts above the stored version in ascending order and returns the version reached.
// Throws DbError naming the script that failed; the scripts before it stay applied.
int ApplyUpgradeScripts(parvela::db::Database &db, const QString &versionDatabasePath);

// The main window's upgrade: the scripts, then the settings row read again (also after a failure,
// which is thrown on).
void UpgradeDatabase(parvela::db::Database &db, SettingsRow &settings, const QString &versionDatabasePath);
void UpgradeDatabase(parvela::db::Database &db, const std::function<void()> &reloadSettings,
                     const QString &versionDatabasePath);
// The same at start-up, under the splash: a script that works long (an index built anew) keeps the
// splash painted and the program answering the window system, and says under the logo what is
// going on.
void UpgradeDatabaseAtStart(parvela::db::Database &db, const std::function<void()> &reloadSettings,
                            const QString &versionDatabasePath);

// ---- Daily copy --------------------------------------------------------------------------------

struct MaintenanceSite;

// Copies the open company database to last.mdb in the data folder unless that file already dates
// from today; the copy is dated today at midnight. The database is checked first (SQLite's quick
// check): a damaged one never replaces the copy of an earlier day; the person is told and offered
// to restore the database from that copy. False after a failure or on damage, whose message has
// been shown (true when the database was restored from the copy). A database on a server has no
// file to copy: nothing is done.
bool MakeDailyCopy(const MaintenanceSite &site, const QDate &today = QDate::currentDate());

// Removes what copies, compactions and restores killed half-way left beside the database and in the
// data folder (their scratch files and journals); files of a copy still being written by another
// program are left alone.
void RemoveStaleScratchFiles(const MaintenanceSite &site);

// ---- Compaction, backup and restore (the main window's maintenance actions) ---------------------

// What the main window lends the maintenance actions. Its action handlers build one:
//   ActionOptimizarBDExecute   -> CompactDatabase(site)
//   ActionCrearCopiaExecute    -> CreateBackup(site)
//   ActionRestaurarCopiaExecute -> RestoreBackup(site)
struct MaintenanceSite {
    parvela::db::Database &database;   // the main window's Connection
    QString dataDir;                    // DataDir
    QString versionDatabasePath;        // the Version.mdb start-up upgraded from
    MaintenanceDialogs &dialogs;        // StandardMaintenanceDialogs() in the program
    std::function<int()> openWindowCount = [] { return 0; };  // the MDI children
    std::function<void()> reloadSettings = [] {};            // the settings row, read again
};

// Rebuilds the database file through temp.mdb in the data folder (left there afterwards) and puts
// the rebuilt file in place; refused while any window is open.
void CompactDatabase(const MaintenanceSite &site);
// Copies the open database to a file the user chooses ("dd-mm-yyyy.mdb" on the desktop proposed).
void CreateBackup(const MaintenanceSite &site, const QDate &today = QDate::currentDate());
// Puts a backup the user chooses in place of the database, after a check that it is a sound
// company database, and upgrades it; refused while any window is open. The copy is upgraded and
// checked before it takes the database's place, and the previous file stays until the restored one
// has opened and is at the program's schema; any failure leaves the previous database in place and
// says why.
void RestoreBackup(const MaintenanceSite &site);

// The restore itself, from a file already chosen and confirmed; its outcome has been shown. True
// when the file is in place.
bool RestoreFromFile(const MaintenanceSite &site, const QString &sourcePath);

// Brings a staged copy of a backup (the file sourcePath) to the program's schema and checks that it
// holds every table of the company (companyTables, as the open database has them). Throws DbError
// saying why the copy cannot serve.
void PrepareRestoredCopy(const QString &stagedPath, const QString &sourcePath, const QStringList &companyTables,
                         const QString &versionDatabasePath);
