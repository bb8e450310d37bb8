#pragma once

#include <QString>
#include <QtGlobal>

namespace parvela::db {

class Database;

// A SQLite text index (an FTS5 table reading another table's rows through a view) is filled after
// it is made, in short transactions, while the program works. The table INDICES_TEXTO_PENDIENTES
// holds a row for each index not filled yet:
//   Indice  the FTS5 table;
//   Desde   the first rowid of the indexed table not read into it yet: the index holds exactly the
//           rows below it (its triggers keep those in step and leave the others alone).
// An index without a row there (or a database without the table) is complete.
// A write never merges the index's pieces (FTS5's automerge is 0 and crisismerge high, kept in the
// index's own settings): a connection of its own merges them a few pages at a time, while the
// index is filled (advanceTextIndex) and afterwards (mergeTextIndex), so that no save of the program waits
// for a merge and no transaction holds the database long. The index is never merged whole, since
// such a merge would start again with every entry saved meanwhile.
extern const char *const PendingTextIndexTable;

enum class TextIndexState {
    Absent,   // no such index (or not a SQLite database)
    Filling,  // rows are still missing from it: a search must not read it
    Complete,
};

TextIndexState textIndexState(const Database &db, const QString &index);

// Where an index reads its rows: a view of (rowid, text) over the indexed table.
struct TextIndexSource {
    QString index;       // the FTS5 table
    QString view;        // the view it reads (its content table)
    QString rowColumn;   // the view's column holding the table's rowid
    QString textColumn;  // the view's column holding the text, named as the FTS5 table's column
};

// The rows read into the index so far and the rows the table holds, for telling the progress.
struct TextIndexProgress {
    qint64 done = 0;
    qint64 total = 0;
};

// What one step did: the rows it read into the index, whether it merged pieces instead, and the
// index's state after it.
struct TextIndexStep {
    qint64 rows = 0;
    bool merged = false;
    TextIndexState state = TextIndexState::Complete;
};

// One transaction of the fill: up to `pages` pages of the index's pieces are merged where a level
// holds enough of them; when there is none to merge, the next `rows` rows in rowid order are read
// into the index; when no row is left, the index is marked complete. Does nothing on a complete or
// absent index.
// With mayMerge false the step reads rows without merging first, so that writes which keep adding
// pieces cannot hold the fill back for good.
// On a connection that gives way to writers (GivesWayToWriters), a write of another connection may
// break the step off: it throws DbError, and nothing of it stays once its transaction is rolled
// back (see GivesWayToWriters).
TextIndexStep advanceTextIndex(Database &db, const TextIndexSource &source, int rows, int pages, bool mayMerge = true);

// The rows below the index's fill point and all the table's rows.
TextIndexProgress textIndexProgress(const Database &db, const TextIndexSource &source);

// One transaction merging up to `pages` pages of the index's pieces where a level holds enough of
// them (FTS5's usermerge); false, with nothing written, when there was none to merge. A write of
// another connection may break it off as it does a step of the fill (see advanceTextIndex).
bool mergeTextIndex(Database &db, const QString &index, int pages);

// Marks the index complete; nothing when it is not listed.
void markTextIndexComplete(Database &db, const QString &index);

} // namespace parvela::db
