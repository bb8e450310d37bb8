#pragma once

#include "core/SchemaNames.h"

#include <QDate>
#include <QString>
#include "platform/system/ShownFailure.h"

namespace parvela::db {
class Database;
}

// A day whose journal keys have all been given: its four-digit sequence has no number left.
class JournalDayFull : public parvela::system::ShownFailure {
public:
    explicit JournalDayFull(const QString &message);
};

// The six characters every journal key of the day starts with: the year from its third digit on,
// then the month and the day with two digits each (250812 for 12 August 2025).
QString JournalKeyPrefix(const QDate &date);

// The next key of the day: its prefix and a four-digit sequence number, 0001 for the day's first
// entry, else the successor of the greatest key of the day among its longest keys. Throws
// JournalDayFull when the successor would leave the day (after 9999), and the database's errors.
QString NextJournalEntryKey(const QDate &date, parvela::db::Database &db,
                            const QString &table = schema::table::Journal,
                            const QString &keyField = schema::column::EntryKey);

// The key that follows a key of the day, as NextJournalEntryKey gives it once that key is the
// day's greatest: for a run that holds the journal's write lock and numbers many entries of one day.
// Throws JournalDayFull as NextJournalEntryKey does.
QString JournalEntryKeyAfter(const QDate &date, const QString &key);
