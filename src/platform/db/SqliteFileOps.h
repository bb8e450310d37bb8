#pragma once

#include <QString>

struct sqlite3;

namespace parvela::db {

// Whole-file work on SQLite databases: consistent copies, checks and the replacement of a database
// file. Every copy is written beside its target under a scratch name and renamed into place, so a
// failure never leaves a half-written target. Failures throw DbError with a message for the user.

// Copies the database behind an open connection into targetPath through SQLite's backup API, so
// the copy is consistent even while the connection (or another one) writes. The copy is a single
// file (rollback journal mode).
void copyOpenDatabase(sqlite3 *source, const QString &targetPath);

// Copies a database file that no connection of ours holds, the same way; the source is only read.
void copyDatabaseFile(const QString &sourcePath, const QString &targetPath);

// Writes a rebuilt, defragmented copy of the database file into targetPath, which must not exist.
void rebuildDatabaseFile(const QString &sourcePath, const QString &targetPath);

// Why the file cannot serve as a database: it does not open, it fails SQLite's integrity check, or
// it lacks the table requiredTable (when one is named). Empty when it can serve. Only reads.
QString databaseFileProblem(const QString &path, const QString &requiredTable = {});

// Puts stagedPath in the place of databasePath in one rename. The file that was there stays
// reachable as previousPath (replaced if present) until discardPreviousDatabase or
// restorePreviousDatabase. Refused when the database's journal shows that another connection
// still has it open or that it holds changes not yet written into the file.
void replaceDatabaseFile(const QString &stagedPath, const QString &databasePath, const QString &previousPath);
// Brings the file kept by replaceDatabaseFile back to databasePath.
void restorePreviousDatabase(const QString &previousPath, const QString &databasePath);
void discardPreviousDatabase(const QString &previousPath);

// A scratch name beside path that no file has yet.
QString scratchPathBeside(const QString &path);

// Removes the scratch files (and their journals) that scratchPathBeside named beside each of
// targetPaths and that nothing has written for minimumAgeSeconds: what a copy killed half-way left.
// Returns the files removed.
QStringList removeStaleScratchFiles(const QStringList &targetPaths, int minimumAgeSeconds);

} // namespace parvela::db
