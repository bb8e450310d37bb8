#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace parvela::db {
class Database;
}

// A periodic entry that could not be turned into a journal entry: it stays as it was, due again at
// the next start.
struct PeriodicEntryFailure {
    QString key;       // the periodic entry's ID_DIARIO
    QString message;
};

struct PeriodicEntriesRun {
    int generated = 0;
    QList<PeriodicEntryFailure> failures;
    // The due entries not tried because another program held the database locked: the run stopped
    // at the first refusal and they stay due for the next start.
    int leftLocked = 0;
};

// Turns every periodic entry due on `today` (its next date on or before the start of the day and
// before its end date, or without one) into one journal entry: the journal's columns copied from
// the periodic entry, keyed with the next key of `today`; then the entry's dates move on by its
// periodicity. Each entry is one transaction (on SQLite one savepoint of a transaction for them
// all), which first moves the entry on only while it is still due as read, so that two programs
// starting together on one database make it once. A key refused as taken is given again within
// the same day. An entry that fails is rolled back alone and listed; the others go on, unless the
// database is locked by another program: then the run stops at once (leftLocked). Throws only
// when the due entries cannot be read, or on SQLite when the whole cannot be committed.
PeriodicEntriesRun GenerateDueEntries(parvela::db::Database &db, const QDate &today);

// The main window's generation at its first show, on its connection and today's date. When it made
// entries the splash window goes first and their number is shown; entries that failed are reported
// after that. Returns the number of entries made.
int GeneratePeriodicEntries();
