/*
 * Reads a look-up's choices as pairs of shown text and stored key. They come either from the rows
 * of a plain SELECT or from an XML data packet held in the first column of the query's first row.
 * ReadLookupChoices runs the statement through the statement guard and picks the reader by
 * packetList. Its overload that takes a row first turns the named parameters into positional
 * values from that row's fields.
 */
#include "ledgers/listwindow/LookupChoices.h"

#include "platform/db/DataPacketXml.h"
#include "platform/db/Database.h"
#include "platform/db/GuardedStatement.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Gives the position of the first packet field whose name matches case-insensitively, or -1 when
// none does; PacketChoices treats -1 as a field the packet lacks.
int packetField(const parvela::db::DataPacket &packet, const QString &name)
{
    for (int i = 0; i < packet.fields.size(); ++i) {
        if (packet.fields[i].def.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

bool IsXmlLookup(const QString &values)
{
    return values.contains(QLatin1String(" AS XML"));
}

QList<LookupChoice> QueryChoices(QSqlQuery &query)
{
    QList<LookupChoice> choices;
    const int columns = query.record().count();
    // With two or more columns the second is shown and the first stored, and any further columns
    // are ignored. With one column the key is also the text, so "SELECT CODE" with a row "A1"
    // gives ("A1", "A1").
    while (query.next())
        choices.append({query.value(columns > 1 ? 1 : 0).toString(), query.value(0)});
    return choices;
}

QList<LookupChoice> PacketChoices(QSqlQuery &query, const QString &field)
{
    if (!query.next())
        return {};
    const QSqlRecord columns = query.record();
    // A query with columns (Packet, CODE, NAME) keys by CODE and lists by NAME. With (Packet,
    // CODE) both are CODE, and with only (Packet) both fall back to the user field's own name.
    const QString keyName = columns.count() > 1 ? columns.fieldName(1) : field;
    const QString listName = columns.count() > 2 ? columns.fieldName(2) : keyName;
    const parvela::db::DataPacket packet = parvela::db::DataPacketXml::read(query.value(0).toString());
    const int key = packetField(packet, keyName);
    const int list = packetField(packet, listName);
    if (key < 0)
        return {};
    QList<LookupChoice> choices;
    for (const parvela::db::RecordSet::Record &row : packet.records) {
        // Rows the packet marks deleted are left out. When the list field is missing, each choice
        // shows its key value instead.
        if (row.status != parvela::db::RowStatus::Deleted)
            choices.append({row.values.value(list < 0 ? key : list).toString(), row.values.value(key)});
    }
    return choices;
}

QList<LookupChoice> ReadLookupChoices(parvela::db::Database &database, const QString &sql, const QVariantList &values,
                                      bool packetList, const QString &field)
{
    QList<LookupChoice> choices;
    parvela::db::runGuarded(database, sql, [&](parvela::db::Database &guarded, const QString &statement) {
        QSqlQuery query = guarded.run(statement, values);
        choices = packetList ? PacketChoices(query, field) : QueryChoices(query);
    });
    return choices;
}

QList<LookupChoice> ReadLookupChoices(parvela::db::Database &database, const QString &sql, const QStringList &parameters,
                                      const parvela::db::RecordSet &row, bool packetList, const QString &field)
{
    QVariantList values;
    // A name the row has no field for is bound as a null value, so each value still sits at its
    // placeholder's position.
    for (const QString &name : parameters)
        values << (row.field(name) ? row.value(name) : QVariant());
    return ReadLookupChoices(database, sql, values, packetList, field);
}
