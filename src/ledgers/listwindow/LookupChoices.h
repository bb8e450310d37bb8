#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

class QSqlQuery;

namespace parvela::db {
class Database;
class RecordSet;
} // namespace parvela::db

// One choice of a look-up: the text shown and the key stored.
using LookupChoice = std::pair<QString, QVariant>;

// A user field's look-up SELECT whose first column holds the choices as an XML data packet.
bool IsXmlLookup(const QString &values);

// The rows a look-up's SELECT gives: keyed by the first column, listed by the second (by the key
// when there is one column).
QList<LookupChoice> QueryChoices(QSqlQuery &query);

// The rows of the data packet held in the first column of the query's current (first) row, keyed
// by the packet's field that the query's second column names and listed by the one its third names
// (the key field when there are only two; the field itself when there is one). No row, or a packet
// without that field, gives no choices; a text that is no data packet throws DataPacketError.
QList<LookupChoice> PacketChoices(QSqlQuery &query, const QString &field);

// Runs a look-up's read-only SELECT (as ReadOnlyLookupSql makes it) under the statement guard with
// these values for its positional parameters, and reads its choices as a plain or a packet list
// (field: the user field's column). Throws DbError and DataPacketError.
QList<LookupChoice> ReadLookupChoices(parvela::db::Database &database, const QString &sql, const QVariantList &values,
                                      bool packetList, const QString &field);

// The same, the parameters taken from the row's fields of those names (null for a name the row lacks).
QList<LookupChoice> ReadLookupChoices(parvela::db::Database &database, const QString &sql, const QStringList &parameters,
                                      const parvela::db::RecordSet &row, bool packetList, const QString &field);
