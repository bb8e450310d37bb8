/*
 * Reads and writes the XML data packet that carries a record set: a METADATA part declaring fields
 * and params, then a ROWDATA part with one ROW element per row, whose values are attributes named
 * after the fields. PacketReader walks the stream once, turning each FIELD into a FieldDef through
 * defOf and each ROW into a record through readValue, and folding a changed row into the original
 * just before it. write goes the other way through packetTypeOf and writeValue, and emits a
 * changed record as its original row followed by a row holding only the changed fields. Malformed
 * input throws DataPacketError with a translated message.
 */
#include "platform/db/DataPacketXml.h"

#include "platform/text/Translate.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace parvela::db {

namespace {

// Row states of the packet format.
constexpr int StateOriginal = 1;
// Bit flags of the RowState attribute; a row without the attribute has state 0, an unchanged row.
constexpr int StateDeleted = 2;
constexpr int StateInserted = 4;
constexpr int StateModified = 8;

QString localized(const char *text)
{
    return text::translate(QString::fromUtf8(text));
}

// Every reading failure ends here, so a caller never receives a half-filled packet.
[[noreturn]] void fail(const QString &detail)
{
    throw DataPacketError(localized("El paquete de datos XML no es válido: %1").arg(detail));
}

FieldDef defOf(const QString &name, const QString &type, const QString &subType, int width)
{
    FieldDef def;
    def.name = name;
    const QString t = type.toLower();
    const QString s = subType.toLower();
    // Types and subtypes are matched without regard to case.
    if (t == QLatin1String("string")) {
        def.kind = FieldKind::Text;
        def.size = width;
    } else if (t == QLatin1String("string.uni")) {
        def.kind = FieldKind::Text;
        // A wide string's WIDTH counts two bytes per character, so WIDTH 40 gives size 20;
        // fieldsOf doubles the size back when writing.
        def.size = width / 2;
    } else if (t == QLatin1String("i8")) {
        def.kind = FieldKind::LargeInt;
    } else if (t == QLatin1String("i1") || t == QLatin1String("i2") || t == QLatin1String("i4")
               || t == QLatin1String("ui1") || t == QLatin1String("ui2") || t == QLatin1String("ui4")) {
        def.kind = FieldKind::Integer;
        // Only the small integer types carry the autoinc subtype.
        def.autoIncrement = s == QLatin1String("autoinc");
    } else if (t == QLatin1String("r8") || t == QLatin1String("r4") || t == QLatin1String("fixed")
               || t == QLatin1String("fixedfmt")) {
        def.kind = s == QLatin1String("money") ? FieldKind::Money : FieldKind::Float;
    } else if (t == QLatin1String("boolean")) {
        def.kind = FieldKind::Boolean;
    } else if (t == QLatin1String("date") || t == QLatin1String("datetime") || t == QLatin1String("time")
               || t == QLatin1String("sqldatetime")) {
        def.kind = FieldKind::DateTime;
    } else if (t == QLatin1String("bin.hex")) {
        // A bin.hex field with a text subtype is a memo; any other bin.hex field is a blob.
        def.kind = (s == QLatin1String("text") || s == QLatin1String("widetext")) ? FieldKind::Memo : FieldKind::Blob;
    } else {
        // An unknown field type stops the read instead of guessing a kind.
        fail(localized("el campo «%1» es de un tipo no admitido («%2»)").arg(name, type));
    }
    return def;
}

QVariant readValue(const PacketField &field, const QString &text)
{
    const FieldKind kind = field.def.kind;
    bool ok = true;
    QVariant value;
    // An empty value is null, as the sets hold it.
    if (text.isEmpty())
        return QVariant(fieldMetaType(kind));
    // From here on, the text is not empty.
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        // Texts are taken as written, without trimming.
        return text;
    case FieldKind::Integer:
    case FieldKind::LargeInt:
        // Numbers are trimmed first; a text that does not parse as a whole sets ok to false and
        // fails below.
        value = text.trimmed().toLongLong(&ok);
        break;
    case FieldKind::Float:
    case FieldKind::Money:
        value = text.trimmed().toDouble(&ok);
        break;
    case FieldKind::Boolean: {
        const QString t = text.trimmed().toUpper();
        // Only TRUE or FALSE, in any case, is accepted.
        ok = t == QLatin1String("TRUE") || t == QLatin1String("FALSE");
        value = t == QLatin1String("TRUE");
        break;
    }
    case FieldKind::DateTime: {
        // yyyymmdd, yyyymmddThh:nn:sszzz or hh:nn:sszzz; other common forms are read as well.
        static const QRegularExpression packed(
            QStringLiteral(R"(^(?:(\d{4})(\d{2})(\d{2}))?(?:T?(\d{2}):(\d{2}):(\d{2})(\d{3})?)?$)"));
        // Groups 1 to 3 are the date, 4 to 6 the time and 7 the milliseconds. A missing date takes
        // the fixed date in the code, and a missing time gives midnight.
        const auto match = packed.match(text.trimmed());
        QDateTime dt;
        // The pattern also matches an empty text, so a text of only spaces goes to the general
        // conversion below instead.
        if (match.hasMatch() && !text.trimmed().isEmpty()) {
            const QDate date = match.captured(1).isEmpty()
                                   ? QDate(1899, 12, 30)
                                   : QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
            const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                             match.captured(7).toInt());
            dt = QDateTime(date, time);
        } else {
            dt = toFieldValue(FieldKind::DateTime, text).toDateTime();
        }
        // Any result that is not a valid QDateTime fails the field, a month 13 for example.
        ok = dt.isValid();
        value = dt;
        break;
    }
    case FieldKind::Blob:
        // ok stays true for blobs, whatever the text holds.
        value = QByteArray::fromBase64(text.toLatin1());
        break;
    }
    if (!ok)
        fail(localized("el valor «%1» no vale para el campo «%2»").arg(text, field.def.name));
    return value;
}

QString writeValue(const PacketField &field, const QVariant &value)
{
    switch (field.def.kind) {
    case FieldKind::Integer:
    case FieldKind::LargeInt:
        return QString::number(value.toLongLong());
    case FieldKind::Float:
    case FieldKind::Money:
        // Seventeen significant digits let a double read back as the same value.
        return QString::number(value.toDouble(), 'g', 17);
    case FieldKind::Boolean:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        // The declared packet type picks the form: date writes only the day, time only the time,
        // and any other type both, each a form readValue's pattern accepts.
        const QString type = field.fieldType.toLower();
        if (type == QLatin1String("date"))
            return dt.toString(QStringLiteral("yyyyMMdd"));
        if (type == QLatin1String("time"))
            return dt.toString(QStringLiteral("HH:mm:sszzz"));
        return dt.toString(QStringLiteral("yyyyMMddTHH:mm:sszzz"));
    }
    case FieldKind::Blob:
        return QString::fromLatin1(value.toByteArray().toBase64());
    default:
        // Texts and memos are written as plain strings, memos included even though their packet
        // type is bin.hex; readValue takes both back as text.
        return value.toString();
    }
}

// Sets subType only for memos, money and blobs; for other kinds the caller's value stays as it
// was.
QString packetTypeOf(FieldKind kind, QString &subType)
{
    switch (kind) {
    case FieldKind::Text:
        return QStringLiteral("string.uni");
    case FieldKind::Memo:
        subType = QStringLiteral("WideText");
        return QStringLiteral("bin.hex");
    case FieldKind::DateTime:
        return QStringLiteral("dateTime");
    case FieldKind::Boolean:
        return QStringLiteral("boolean");
    case FieldKind::Money:
        subType = QStringLiteral("Money");
        return QStringLiteral("r8");
    case FieldKind::Float:
        return QStringLiteral("r8");
    case FieldKind::Integer:
        return QStringLiteral("i4");
    case FieldKind::LargeInt:
        return QStringLiteral("i8");
    case FieldKind::Blob:
        subType = QStringLiteral("Binary");
        return QStringLiteral("bin.hex");
    }
    return QStringLiteral("string.uni");
}

// Params that belong to the packet format itself; readParams leaves them out of the packet's
// attribute params.
bool isSystemParam(const QString &name)
{
    return name == QLatin1String("CHANGE_LOG") || name == QLatin1String("LCID") || name == QLatin1String("DATASET_DELTA")
           || name == QLatin1String("DEFAULT_ORDER") || name == QLatin1String("PRIMARY_KEY")
           || name == QLatin1String("MD_FIELDLINKS") || name == QLatin1String("LCID_type");
}

class PacketReader {
public:
    explicit PacketReader(const QString &xml) : m_xml(xml) {}

    DataPacket read()
    {
        // The first element must be DATAPACKET; anything else stops the read.
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("DATAPACKET"))
            fail(localized("falta el elemento DATAPACKET"));
        bool sawMetadata = false, sawRows = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("METADATA")) {
                readMetadata();
                sawMetadata = true;
            } else if (m_xml.name() == QLatin1String("ROWDATA")) {
                // Rows are read against the fields, so METADATA has to come first.
                if (!sawMetadata)
                    fail(localized("ROWDATA antes de METADATA"));
                readRows();
                sawRows = true;
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // The end of DATAPACKET must be there: a cut packet stops earlier.
        while (!m_xml.atEnd())
            m_xml.readNext();
        // A reading error, such as a cut or ill-formed document, is reported with its position.
        if (m_xml.hasError())
            fail(localized("línea %1, columna %2: %3")
                     .arg(m_xml.lineNumber())
                     .arg(m_xml.columnNumber())
                     .arg(m_xml.errorString()));
        if (!sawMetadata)
            fail(localized("falta el elemento METADATA"));
        Q_UNUSED(sawRows);
        return std::move(m_packet);
    }

private:
    void readMetadata()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("FIELDS")) {
                while (m_xml.readNextStartElement()) {
                    // readField reads only attributes, so skipCurrentElement then moves past the
                    // FIELD and any children it has, keeping the loop on the next sibling.
                    if (m_xml.name() == QLatin1String("FIELD"))
                        readField();
                    m_xml.skipCurrentElement();
                }
            } else if (m_xml.name() == QLatin1String("PARAMS")) {
                readParams();
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void readField()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        PacketField field;
        const QString name = attributes.value(QLatin1String("attrname")).toString();
        if (name.isEmpty())
            fail(localized("un campo no tiene nombre (attrname)"));
        field.fieldType = attributes.value(QLatin1String("fieldtype")).toString();
        field.subType = attributes.value(QLatin1String("SUBTYPE")).toString();
        field.width = attributes.value(QLatin1String("WIDTH")).toInt();
        field.def = defOf(name, field.fieldType, field.subType, field.width);
        // required is true only for the text true, in any case.
        field.def.required = attributes.value(QLatin1String("required")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        m_packet.fields.append(field);
    }

    void readParams()
    {
        for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
            const QString name = attribute.name().toString();
            // Attributes of PARAMS become params unless they are system names or end in _type.
            if (!isSystemParam(name) && !name.endsWith(QLatin1String("_type")))
                m_packet.params.append({name, attribute.value().toString()});
        }
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("PARAM")) {
                const QXmlStreamAttributes attributes = m_xml.attributes();
                // PARAM children are kept as given, system names included.
                m_packet.params.append({attributes.value(QLatin1String("Name")).toString(),
                                        attributes.value(QLatin1String("Value")).toString()});
            }
            m_xml.skipCurrentElement();
        }
    }

    void readRows()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("ROW"))
                readRow();
            m_xml.skipCurrentElement();
        }
    }

    void readRow()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const int state = attributes.value(QLatin1String("RowState")).toInt();
        RecordSet::Record record;
        // A modification row with no row before it is read as a new row by the code below.
        const bool modification = (state & StateModified) && !m_packet.records.empty();
        if (modification) {
            // The new values of a changed row follow its original; only changed fields are given.
            RecordSet::Record &changed = m_packet.records.back();
            // Only the attributes present overwrite the previous record's values, and an empty one
            // clears a value to null. The status becomes Modified only if it was Unmodified, so an
            // inserted row stays Inserted.
            readValues(attributes, changed.values);
            if (changed.status == RowStatus::Unmodified)
                changed.status = RowStatus::Modified;
            return;
        }
        // Values start as typed nulls, so a field missing from the row stays null.
        for (const PacketField &field : m_packet.fields)
            record.values.append(QVariant(fieldMetaType(field.def.kind)));
        readValues(attributes, record.values);
        if (state & StateInserted) {
            // An inserted row has no earlier values, so its original is all typed nulls.
            record.status = RowStatus::Inserted;
            for (const PacketField &field : m_packet.fields)
                record.original.append(QVariant(fieldMetaType(field.def.kind)));
        } else {
            // Deleted and unchanged rows keep a copy of their values as the original. State 1
            // alone also reads as unchanged, ready for the modification row that follows it.
            record.status = (state & StateDeleted) ? RowStatus::Deleted : RowStatus::Unmodified;
            record.original = record.values;
        }
        m_packet.records.push_back(std::move(record));
    }

    void readValues(const QXmlStreamAttributes &attributes, QVariantList &values)
    {
        for (int f = 0; f < m_packet.fields.size(); ++f) {
            const PacketField &field = m_packet.fields[f];
            // Attributes that name no field are ignored.
            if (attributes.hasAttribute(field.def.name))
                values[f] = readValue(field, attributes.value(field.def.name).toString());
        }
    }

    QXmlStreamReader m_xml;
    DataPacket m_packet;
};

void writeRow(QXmlStreamWriter &out, const QList<PacketField> &fields, const QVariantList &values, int state,
              const QVariantList *onlyChangedFrom = nullptr)
{
    out.writeEmptyElement(QStringLiteral("ROW"));
    // State 0, an unchanged row, writes no RowState, which reads back as 0.
    if (state)
        out.writeAttribute(QStringLiteral("RowState"), QString::number(state));
    for (int f = 0; f < fields.size(); ++f) {
        const QVariant &value = values[f];
        if (onlyChangedFrom) {
            const QVariant &old = (*onlyChangedFrom)[f];
            // A value unchanged from the original, null for null or equal, is left out of the
            // change row.
            if (value.isNull() == old.isNull() && (value.isNull() || value == old))
                continue;
            // A value cleared by the change is written empty.
            out.writeAttribute(fields[f].def.name, value.isNull() ? QString() : writeValue(fields[f], value));
            continue;
        }
        // Null values are left out, and readRow reads a missing attribute as null.
        if (!value.isNull())
            out.writeAttribute(fields[f].def.name, writeValue(fields[f], value));
    }
}

} // namespace

QList<FieldDef> DataPacket::fieldDefs() const
{
    QList<FieldDef> defs;
    for (const PacketField &field : fields)
        defs.append(field.def);
    return defs;
}

QString DataPacket::param(const QString &name) const
{
    for (const auto &param : params) {
        if (param.first == name)
            return param.second;
    }
    return {};
}

QList<PacketField> DataPacket::fieldsOf(const RecordSet &set)
{
    QList<PacketField> fields;
    for (const FieldDef &def : set.fields()) {
        PacketField field;
        field.def = def;
        field.fieldType = packetTypeOf(def.kind, field.subType);
        // Autoinc replaces the subtype only for integers; large integers get none.
        if (def.autoIncrement && def.kind == FieldKind::Integer)
            field.subType = QStringLiteral("Autoinc");
        // A text's WIDTH is its size in bytes at two per character, the inverse of defOf's
        // halving. Other kinds get 0, which write leaves out.
        field.width = def.kind == FieldKind::Text ? def.size * 2 : 0;
        fields.append(field);
    }
    return fields;
}

namespace DataPacketXml {

DataPacket read(const QString &xml)
{
    return PacketReader(xml).read();
}

QString write(const DataPacket &packet)
{
    QString xml;
    QXmlStreamWriter out(&xml);
    out.writeStartDocument(QStringLiteral("1.0"), true);
    out.writeStartElement(QStringLiteral("DATAPACKET"));
    out.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    out.writeStartElement(QStringLiteral("METADATA"));
    out.writeStartElement(QStringLiteral("FIELDS"));
    for (const PacketField &field : packet.fields) {
        out.writeEmptyElement(QStringLiteral("FIELD"));
        out.writeAttribute(QStringLiteral("attrname"), field.def.name);
        out.writeAttribute(QStringLiteral("fieldtype"), field.fieldType);
        if (field.def.required)
            out.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (!field.subType.isEmpty())
            out.writeAttribute(QStringLiteral("SUBTYPE"), field.subType);
        if (field.width > 0)
            out.writeAttribute(QStringLiteral("WIDTH"), QString::number(field.width));
    }
    out.writeEndElement();
    out.writeStartElement(QStringLiteral("PARAMS"));
    for (const auto &param : packet.params) {
        out.writeEmptyElement(QStringLiteral("PARAM"));
        out.writeAttribute(QStringLiteral("Name"), param.first);
        out.writeAttribute(QStringLiteral("Value"), param.second);
    }
    out.writeEndElement();
    out.writeEndElement();
    out.writeStartElement(QStringLiteral("ROWDATA"));
    // Each status maps to a RowState. Deleted rows write their original values. A modified row
    // writes its original with state 1 and then only its changes with state 8, the pair that
    // readRow folds back into one record.
    for (const RecordSet::Record &record : packet.records) {
        switch (record.status) {
        case RowStatus::Unmodified:
            writeRow(out, packet.fields, record.values, 0);
            break;
        case RowStatus::Inserted:
            writeRow(out, packet.fields, record.values, StateInserted);
            break;
        case RowStatus::Deleted:
            writeRow(out, packet.fields, record.original, StateDeleted);
            break;
        case RowStatus::Modified:
            writeRow(out, packet.fields, record.original, StateOriginal);
            writeRow(out, packet.fields, record.values, StateModified, &record.original);
            break;
        }
    }
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndDocument();
    return xml;
}

DataPacket fromRecordSet(const RecordSet &set, const QList<QPair<QString, QString>> &params)
{
    DataPacket packet;
    packet.fields = DataPacket::fieldsOf(set);
    packet.params = params;
    // Records are copied with their status and originals, so pending changes travel in the packet.
    packet.records = set.records();
    return packet;
}

void loadInto(RecordSet &set, const QString &xml)
{
    DataPacket packet = read(xml);
    // Fields must match in count and, position by position, in name without regard to case; their
    // types are not compared.
    if (packet.fields.size() != set.fields().size())
        fail(localized("sus campos no son los del conjunto de datos"));
    for (int f = 0; f < packet.fields.size(); ++f) {
        if (packet.fields[f].def.name.compare(set.fields()[f].name, Qt::CaseInsensitive) != 0)
            fail(localized("sus campos no son los del conjunto de datos"));
    }
    // The packet's records replace all of the set's records.
    set.setRecords(std::move(packet.records));
}

} // namespace DataPacketXml

} // namespace parvela::db
