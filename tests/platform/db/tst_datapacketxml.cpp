// XML data packets: packets as earlier versions stored them in text fields, a round trip of awkward values
// and row states, and malformed or truncated packets refused whole.
#include "platform/db/DataPacketXml.h"

#include <QTest>

using namespace parvela::db;

namespace {

// As a client data set of an earlier version wrote its packet (built by hand from the public
// format): field types of its own, a change log, optional parameters as attributes.
const char *const StoredPacket = R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="Codigo" fieldtype="i4" required="true"/>
<FIELD attrname="Nombre" fieldtype="string" WIDTH="30"/>
<FIELD attrname="Importe" fieldtype="r8" SUBTYPE="Money"/>
<FIELD attrname="Pagado" fieldtype="boolean"/>
<FIELD attrname="Fecha" fieldtype="dateTime"/>
<FIELD attrname="Dia" fieldtype="date"/>
<FIELD attrname="Notas" fieldtype="bin.hex" SUBTYPE="Text" WIDTH="1"/>
</FIELDS><PARAMS CHANGE_LOG="3 0 4 4 1 8" LCID="3082" ostraneNombreLabel="Nombre completo"/></METADATA>
<ROWDATA>
<ROW Codigo="1" Nombre="Ana &amp; Cía" Importe="12.5" Pagado="TRUE" Fecha="20240229T21:05:07000" Dia="20240301" Notas="línea 1&#013;&#010;línea 2"/>
<ROW RowState="2" Codigo="2" Nombre="borrado"/>
<ROW RowState="4" Codigo="3" Nombre="nuevo" Pagado="FALSE"/>
<ROW RowState="1" Codigo="4" Nombre="antes" Importe="1"/>
<ROW RowState="8" Nombre="después"/>
</ROWDATA></DATAPACKET>)";

// Parameters here come as PARAM child elements with Name and Value rather than as attributes; the
// string.uni field's WIDTH of 20 is read back as a size of 10, as the test on it expects.
const char *const TemplatePacket = R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="X" fieldtype="string.uni" WIDTH="20"/></FIELDS>
<PARAMS><PARAM Name="ostraneXVisible" Value="False"/></PARAMS></METADATA><ROWDATA/></DATAPACKET>)";

} // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the table of rows that
// the slot of the same name without the suffix is run once for.
class TestDataPacketXml : public QObject {
    Q_OBJECT
private slots:
    void readsStoredPackets();
    void readsParameterElements();
    void roundTripKeepsValuesAndStates();
    void badPacketsAreRefusedWhole_data();
    void badPacketsAreRefusedWhole();
};

void TestDataPacketXml::readsStoredPackets()
{
    // The whole text is parsed into one DataPacket; a malformed packet throws instead of returning
    // a partial one, as the last test shows.
    const DataPacket packet = DataPacketXml::read(QString::fromUtf8(StoredPacket));
    QCOMPARE(packet.fields.size(), 7);
    // The format's i4 type becomes Integer, and required="true" sets the field's required flag.
    QCOMPARE(packet.fields[0].def.kind, FieldKind::Integer);
    QVERIFY(packet.fields[0].def.required);
    QCOMPARE(packet.fields[1].def.size, 30);
    // An r8 field with SUBTYPE Money becomes Money, not a plain float.
    QCOMPARE(packet.fields[2].def.kind, FieldKind::Money);
    // A bin.hex field with SUBTYPE Text is read as Memo, not as binary.
    QCOMPARE(packet.fields[6].def.kind, FieldKind::Memo);
    // An attribute on PARAMS that is not one of the format's own is kept as a parameter under its
    // own name.
    QCOMPARE(packet.param("ostraneNombreLabel"), QStringLiteral("Nombre completo"));
    QCOMPARE(packet.param("LCID"), QString());   // the format's own parameters are not the user's

    // Five ROW elements give four records: the RowState 8 row is read as the new values of the
    // RowState 1 row before it, not as a record of its own.
    QCOMPARE(int(packet.records.size()), 4);
    const RecordSet::Record &first = packet.records[0];
    // A ROW with no RowState attribute is an unchanged row.
    QCOMPARE(first.status, RowStatus::Unmodified);
    // The &amp; entity is decoded when read.
    QCOMPARE(first.values[1].toString(), QStringLiteral("Ana & Cía"));
    QCOMPARE(first.values[2].toDouble(), 12.5);
    QCOMPARE(first.values[3].toBool(), true);
    // The compact form, with 000 after the seconds, gives exactly 21:05:07; 2024-02-29 also checks
    // a leap day.
    QCOMPARE(first.values[4].toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(21, 5, 7)));
    // A date-only field comes back as a date-time at midnight.
    QCOMPARE(first.values[5].toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    // The &#013;&#010; character references come back as CR LF.
    QCOMPARE(first.values[6].toString(), QStringLiteral("línea 1\r\nlínea 2"));
    QCOMPARE(packet.records[1].status, RowStatus::Deleted);
    QCOMPARE(packet.records[2].status, RowStatus::Inserted);
    // FALSE is read as false, like TRUE as true.
    QCOMPARE(packet.records[2].values[3].toBool(), false);
    const RecordSet::Record &changed = packet.records[3];
    QCOMPARE(changed.status, RowStatus::Modified);
    // The original values come from the RowState 1 row and the current values from the RowState 8
    // row after it.
    QCOMPARE(changed.original[1].toString(), QStringLiteral("antes"));
    QCOMPARE(changed.values[1].toString(), QStringLiteral("después"));
    QCOMPARE(changed.values[2].toDouble(), 1.0);   // not in the change: kept

    RecordSet set(packet.fieldDefs());
    set.setRecords(packet.records);
    QCOMPARE(set.recordCount(), 3);   // the deleted row is only in the log
    // One change each for the deleted, inserted and modified rows.
    QCOMPARE(set.changeCount(), 3);
    set.mergeChangeLog();
    QCOMPARE(set.changeCount(), 0);
}

void TestDataPacketXml::readsParameterElements()
{
    const DataPacket packet = DataPacketXml::read(QString::fromUtf8(TemplatePacket));
    QCOMPARE(packet.param("ostraneXVisible"), QStringLiteral("False"));
    QCOMPARE(packet.fields[0].def.size, 10);
    // An empty ROWDATA gives no records, though fields and parameters are still read.
    QVERIFY(packet.records.empty());
}

void TestDataPacketXml::roundTripKeepsValuesAndStates()
{
    // One field of each kind the round trip must carry, the Blob among them.
    const QList<FieldDef> fields{{"Id", FieldKind::Integer, 0, true, true, false},
                                 {"Texto", FieldKind::Text, 40, false, false, false},
                                 {"Memo", FieldKind::Memo},
                                 {"Cuando", FieldKind::DateTime},
                                 {"Cuanto", FieldKind::Money},
                                 {"Si", FieldKind::Boolean},
                                 {"Datos", FieldKind::Blob}};
    RecordSet set(fields);
    set.openEmpty();
    // Texts with XML markup characters, both quote marks, a tab, LF and CR LF, characters outside
    // Latin-1 and a backslash, each of which the writer must escape or keep as it is.
    const QStringList texts{"O'Brien \"quoted\" <b> & </b>", "tab\there", "two\nlines\r\n", "中文 ñ €", "back\\slash"};
    for (int i = 0; i < texts.size(); ++i) {
        set.insert();
        set.setValue("Id", i);
        set.setValue("Texto", texts[i]);
        // Memo takes the next text along, wrapping round: for i = 4, (4 + 1) % 5 gives texts[0].
        set.setValue("Memo", texts[(i + 1) % texts.size()]);
        // The 123 milliseconds must survive the text form.
        set.setValue("Cuando", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58, 123)));
        set.setValue("Cuanto", -1234.5678);
        set.setValue("Si", i % 2 == 0);
        // Three bytes, among them a NUL and 0xFF, that text cannot hold as they are.
        set.setValue("Datos", QByteArray("\0\x01\xff", 3));
        set.post();
    }
    // Merging makes the five rows unchanged, so the edits that follow give exactly one modified,
    // one deleted and one inserted row.
    set.mergeChangeLog();
    set.moveTo(1);
    // The modified row then has its text only in its original values and null in its current ones.
    set.setValue("Texto", QVariant());   // cleared by a change
    set.post();
    set.moveTo(2);
    set.remove();
    set.insert();
    // Every field of the inserted row but Id is left null.
    set.setValue("Id", 99);
    set.post();

    // The record set and one user parameter are made into a packet, written to text and read back.
    const QString xml = DataPacketXml::write(DataPacketXml::fromRecordSet(set, {{"ostraneTextoVisible", "True"}}));
    const DataPacket back = DataPacketXml::read(xml);
    QCOMPARE(back.param("ostraneTextoVisible"), QStringLiteral("True"));
    QCOMPARE(int(back.records.size()), int(set.records().size()));
    for (std::size_t r = 0; r < back.records.size(); ++r) {
        QCOMPARE(back.records[r].status, set.records()[r].status);
        for (int f = 0; f < fields.size(); ++f) {
            // Nullness is compared on its own first, so a null that comes back as an empty value
            // fails even if the two values compare equal.
            QCOMPARE(back.records[r].values[f].isNull(), set.records()[r].values[f].isNull());
            QCOMPARE(back.records[r].values[f], set.records()[r].values[f]);
            // The original values must survive too, since the modified row's change is written
            // from them.
            QCOMPARE(back.records[r].original[f], set.records()[r].original[f]);
        }
    }
}

void TestDataPacketXml::badPacketsAreRefusedWhole_data()
{
    QTest::addColumn<QString>("xml");
    const QString good = QString::fromUtf8(StoredPacket);
    // An empty string, with no XML at all.
    QTest::newRow("empty") << QString();
    QTest::newRow("not xml") << "Codigo;Nombre\n1;Ana";
    // Cut straight after the first five characters of the attribute name, "Pagad", inside the
    // first ROW.
    QTest::newRow("truncated in a row") << good.left(good.indexOf("Pagado=\"TRUE\"") + 5);
    // The 13 characters of </DATAPACKET> plus the > before them are cut, so the text ends in an
    // unclosed "</ROWDATA".
    QTest::newRow("truncated at the end") << good.left(good.size() - 14);
    QTest::newRow("other root") << "<DATASET><METADATA/></DATASET>";
    QTest::newRow("no metadata") << "<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>";
    QTest::newRow("field without name")
        << "<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>";
    QTest::newRow("unknown type")
        << "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"nested\"/></FIELDS></METADATA></DATAPACKET>";
    // The inserted row's i4 field gets a value that is not a number.
    QTest::newRow("bad number") << QString(good).replace("Codigo=\"3\"", "Codigo=\"tres\"");
    // The Dia value 20241301 has month 13, which is no date.
    QTest::newRow("bad date") << QString(good).replace("20240301", "20241301");
}

void TestDataPacketXml::badPacketsAreRefusedWhole()
{
    QFETCH(QString, xml);
    // The set is first filled from the good packet and merged: three rows and no changes, the
    // state a refused load must leave as it was.
    RecordSet set(DataPacketXml::read(QString::fromUtf8(StoredPacket)).fieldDefs());
    DataPacketXml::loadInto(set, QString::fromUtf8(StoredPacket));
    set.mergeChangeLog();
    QCOMPARE(set.recordCount(), 3);
    try {
        DataPacketXml::loadInto(set, xml);
        QFAIL("a bad packet was read");
    } catch (const DataPacketError &e) {
        // Every case gives a message with the same leading text, whatever the fault.
        QVERIFY(e.message().startsWith(QStringLiteral("El paquete de datos XML no es válido")));
    }
    QCOMPARE(set.recordCount(), 3);   // nothing half loaded
    // The change log is left empty too.
    QCOMPARE(set.changeCount(), 0);
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDataPacketXml)
#include "tst_datapacketxml.moc"
