#pragma once

#include "platform/db/RecordSet.h"

#include <QList>
#include <QPair>
#include <QString>
#include "platform/system/ShownFailure.h"
#include <vector>

namespace parvela::db {

// A field of a data packet: what the set needs, and how the packet spelt its type, so that a
// packet read and written again keeps its declarations.
struct PacketField {
    FieldDef def;
    QString fieldType;   // "string", "string.uni", "i4", "r8", "boolean", "dateTime", "bin.hex", ...
    QString subType;     // "Money", "Text", "WideText", "Binary", "Autoinc", ...
    int width = 0;       // WIDTH as written (bytes for "string.uni")
};

// The rows of a small client data set as the XML data packet holds them (DATAPACKET, METADATA
// with FIELDS and PARAMS, ROWDATA with row states), the form kept in text fields.
struct DataPacket {
    QList<PacketField> fields;
    QList<QPair<QString, QString>> params;   // optional parameters, in order
    std::vector<RecordSet::Record> records;

    QList<FieldDef> fieldDefs() const;
    QString param(const QString &name) const;
    // The fields of a record set, with the packet types that fit their kinds.
    static QList<PacketField> fieldsOf(const RecordSet &set);
};

class DataPacketError : public system::ShownFailure {
public:
    using ShownFailure::ShownFailure;
};

namespace DataPacketXml {

// Reads a whole packet; a malformed or truncated one throws DataPacketError, and nothing of it is
// returned.
DataPacket read(const QString &xml);
QString write(const DataPacket &packet);

// A record set's rows (with their change log) as a packet, and back. Loading replaces the set's
// rows only after the whole packet was read.
DataPacket fromRecordSet(const RecordSet &set, const QList<QPair<QString, QString>> &params = {});
void loadInto(RecordSet &set, const QString &xml);

} // namespace DataPacketXml

} // namespace parvela::db
