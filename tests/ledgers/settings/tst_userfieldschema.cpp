// User-defined fields on both back ends: the column of each kind, refusals before any statement,
// the column and its definition stored together, deletion that drops only what was added.
#include "ledgers/settings/UserFieldSchema.h"
#include "platform/db/DbError.h"
#include "support/BackEnds.h"
#include "shell/DatabaseMaintenance.h"
#include "support/CompanySchema.h"

#include <QElapsedTimer>
#include <QDir>
#include <algorithm>

#include <QTest>

using namespace parvela;
using parvela::testing::ScratchDatabase;
using userfields::FieldDefinition;

namespace {

// A DIARIO definition whose caption equals its column; callers change kind, table or caption to
// build each case.
FieldDefinition journalField(const QString &column, const QString &kind)
{
    FieldDefinition field;
    field.table = QStringLiteral("DIARIO");
    field.column = column;
    field.kind = kind;
    field.caption = column;
    return field;
}

// Counts the stored definitions in CAMPOS.
int definitions(db::Database &database)
{
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM CAMPOS")).toInt();
}

// Adds one journal row so that an UPDATE of a new column has a row to change and read back.
void addEntry(db::Database &database)
{
    database.execute(QStringLiteral("INSERT INTO DIARIO (ID_DIARIO, Fecha) VALUES ('2601010001', '2026-01-01 00:00:00')"));
}

} // namespace

class TestUserFieldSchema : public QObject {
    Q_OBJECT
private slots:
    void eachKindHoldsItsValues_data();
    void eachKindHoldsItsValues();
    void refusedBeforeAnyStatement_data();
    void refusedBeforeAnyStatement();
    // These data rows come from addBackEndRows; the test bodies use currentBackEnd.
    void columnAndDefinitionGoTogether_data() { testing::addBackEndRows(); }
    void columnAndDefinitionGoTogether();
    void deleteDropsOnlyWhatIsThere_data() { testing::addBackEndRows(); }
    void deleteDropsOnlyWhatIsThere();
    void ledgerTablesOnly_data() { testing::addBackEndRows(); }
    void ledgerTablesOnly();
    void tableInUseIsWaitedForBriefly();
};

// Each kind is run on each back end, with the back end's name at the start of the tag.
void TestUserFieldSchema::eachKindHoldsItsValues_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<QString>("backEnd");
    for (const testing::BackEnd &backEnd : testing::backEnds()) {
        auto row = [&](const char *tag, const QString &kind, const QVariant &value, const QString &readBack) {
            QTest::newRow(qPrintable(backEnd.name + QLatin1Char(' ') + QLatin1String(tag)))
                << kind << value << readBack << backEnd.name;
        };
        row("memo keeps leading zeros", QStringLiteral("Memo"), QStringLiteral("007"), QStringLiteral("007"));
        row("text", QStringLiteral("Texto"), QStringLiteral("Ñandú 'x'"), QStringLiteral("Ñandú 'x'"));
        // 1234567.125 is exactly representable as a double, so the text read back can be compared
        // exactly.
        row("number is a double", QStringLiteral("Número"), 1234567.125, QStringLiteral("1234567.125"));
        // Written as a date and time but compared only by the prefix "2026-03-04", so it passes
        // whether the column keeps the time or not.
        row("date", QStringLiteral("Fecha"), QStringLiteral("2026-03-04 00:00:00"), QStringLiteral("2026-03-04"));
        row("yes/no", QStringLiteral("Sí/No"), 1, QStringLiteral("1"));
        row("picture name", QStringLiteral("Imagen"), QStringLiteral("fotos/a.png"), QStringLiteral("fotos/a.png"));
        row("link", QStringLiteral("Enlace"), QStringLiteral("https://example.org"), QStringLiteral("https://example.org"));
    }
}

void TestUserFieldSchema::eachKindHoldsItsValues()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, value);
    QFETCH(QString, readBack);
    QFETCH(QString, backEnd);
    // Finds the back end by name; chosen points into ends, which lives until the end of the test.
    const testing::BackEnd *chosen = nullptr;
    const QList<testing::BackEnd> ends = testing::backEnds();
    for (const testing::BackEnd &end : ends)
        if (end.name == backEnd)
            chosen = &end;
    ScratchDatabase scratch(*chosen, "userfieldkinds");
    testing::loadCompanySchema(scratch.database());
    addEntry(scratch.database());
    const QVariant id = userfields::addField(scratch.database(), journalField(QStringLiteral("Extra"), kind));
    QVERIFY(id.isValid());
    QVERIFY(scratch.database().hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Extra")));
    scratch.database().execute(QStringLiteral("UPDATE DIARIO SET Extra = ?"), {value});
    const QString stored = scratch.database().scalar(QStringLiteral("SELECT Extra FROM DIARIO")).toString();
    // readBack is a prefix of the stored text, not the whole of it.
    QVERIFY2(stored.startsWith(readBack), qPrintable(stored));
    QCOMPARE(userfields::readDefinitions(scratch.database()).value(0).kind, kind);
}

// Each row must be refused before anything reaches the database; message is a fragment of the
// refusal's text.
void TestUserFieldSchema::refusedBeforeAnyStatement_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("backEnd");
    for (const testing::BackEnd &backEnd : testing::backEnds()) {
        auto row = [&](const char *tag, const QString &table, const QString &column, const QString &caption,
                       const QString &message) {
            QTest::newRow(qPrintable(backEnd.name + QLatin1Char(' ') + QLatin1String(tag)))
                << table << column << caption << message << backEnd.name;
        };
        // "importe" clashes with the existing Importe, so existing names are matched regardless of
        // case.
        row("existing column in another case", "DIARIO", "importe", "x", "DIARIO.importe ya existe.");
        // Names with brackets, blanks, a leading digit or a non-ASCII letter are refused as names.
        row("bracket in the name", "DIARIO", "a] TEXT, b", "x", "no es un nombre de campo válido");
        row("name with a blank", "DIARIO", "Mi campo", "x", "no es un nombre de campo válido");
        row("leading digit", "DIARIO", "1a", "x", "no es un nombre de campo válido");
        row("accented name", "DIARIO", "Año", "x", "no es un nombre de campo válido");
        // The settings table, the definitions table and a table that does not exist are refused
        // with the same message.
        row("settings table", "configuracion", "Extra", "x", "No se pueden añadir campos a la tabla");
        row("fields table", "CAMPOS", "Extra", "x", "No se pueden añadir campos a la tabla");
        row("no such table", "NADA", "Extra", "x", "No se pueden añadir campos a la tabla");
        row("empty caption", "DIARIO", "Extra", "", "Todos los campos son obligatorios.");
    }
}

void TestUserFieldSchema::refusedBeforeAnyStatement()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(QString, backEnd);
    // The first back end for "sqlite", otherwise the last; with a single back end both pick the
    // same one.
    ScratchDatabase scratch(backEnd == QLatin1String("sqlite") ? testing::backEnds().first() : testing::backEnds().last(),
                            "userfieldrefusals");
    testing::loadCompanySchema(scratch.database());
    FieldDefinition field = journalField(column, QStringLiteral("Texto"));
    field.table = table;
    field.caption = caption;
    // addField must throw FieldRefused; reaching QFAIL means the field was stored.
    try {
        userfields::addField(scratch.database(), field);
        QFAIL("stored");
    } catch (const userfields::FieldRefused &refused) {
        QVERIFY2(refused.message().contains(message), qPrintable(refused.message()));
    }
    // No definition was written and the existing Importe column is still there.
    QCOMPARE(definitions(scratch.database()), 0);
    QVERIFY(scratch.database().hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Importe")));
}

// A definition that cannot be written takes its column away again: on SQLite in one transaction,
// on MariaDB (whose ALTER commits at once) by dropping it.
void TestUserFieldSchema::columnAndDefinitionGoTogether()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "userfieldpairs");
    testing::loadCompanySchema(scratch.database());
    // Without CAMPOS the definition cannot be written, but only after the column could be added;
    // the test expects a DbError and the column gone.
    scratch.database().execute(QStringLiteral("DROP TABLE CAMPOS"));
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             userfields::addField(scratch.database(), journalField(QStringLiteral("Notas"), QStringLiteral("Memo"))));
    QVERIFY(!scratch.database().hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));
}

void TestUserFieldSchema::deleteDropsOnlyWhatIsThere()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "userfielddeletes");
    testing::loadCompanySchema(scratch.database());
    db::Database &database = scratch.database();
    userfields::addField(database, journalField(QStringLiteral("Notas"), QStringLiteral("Memo")));
    userfields::addField(database, journalField(QStringLiteral("Gone"), QStringLiteral("Texto")));
    QList<FieldDefinition> fields = userfields::readDefinitions(database);
    QCOMPARE(fields.size(), 2);

    // fields[0] is the Notas definition; deleting it drops the column and leaves one definition.
    userfields::deleteField(database, fields[0]);
    QVERIFY(!database.hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));
    QCOMPARE(definitions(database), 1);

    // A column already gone (dropped by other means) leaves its definition removable.
    database.execute(QStringLiteral("ALTER TABLE DIARIO DROP COLUMN Gone"));
    userfields::deleteField(database, fields[1]);
    QCOMPARE(definitions(database), 0);
    // Columns that were never added as user fields are left alone.
    QVERIFY(database.hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Importe")));
}

// The company as it is after its upgrades (the journal's text index among them): only the ledger
// tables are offered, and a field is refused on any other table.
void TestUserFieldSchema::ledgerTablesOnly()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "userfieldtables");
    db::Database &database = scratch.database();
    testing::loadCompanySchema(database);
    // The upgrade scripts are read from Version.mdb in the data folder.
    ApplyUpgradeScripts(database, QDir(testing::dataFolder()).filePath(QStringLiteral("Version.mdb")));
    // A view over DIARIO must not appear among the ledger tables.
    database.execute(QStringLiteral("CREATE VIEW VISTA AS SELECT * FROM DIARIO"));
    QStringList tables = userfields::ledgerTables(database);
    // Upper-cased and sorted so the comparison holds whatever case and order the back end lists
    // tables in.
    std::transform(tables.begin(), tables.end(), tables.begin(), [](const QString &name) { return name.toUpper(); });
    tables.sort();
    QCOMPARE(tables, (QStringList{"CONCEPTOS", "CUENTAS", "DIARIO", "DIARIO_PROGRAMADO", "REMITENTES"}));
    // Every table that is not offered refuses a field and gets no column.
    for (const QString &other : database.tables()) {
        if (tables.contains(other.toUpper()))
            continue;
        FieldDefinition field = journalField(QStringLiteral("Nota"), QStringLiteral("Texto"));
        field.table = other;
        QVERIFY_THROWS_EXCEPTION(userfields::FieldRefused, userfields::addField(database, field));
        QVERIFY2(!database.hasColumn(other, QStringLiteral("Nota")), qPrintable(other));
    }
    // DIARIO still takes an insert after every refused attempt.
    database.execute(QStringLiteral("INSERT INTO DIARIO (ID_DIARIO, Importe) VALUES ('2612010001', 1)"));
}


// Another session's transaction holds the table: on MariaDB the change waits a third of the
// connection's server wait at most, is refused as busy with nothing stored, and goes in once that
// session is done.
void TestUserFieldSchema::tableInUseIsWaitedForBriefly()
{
    const QList<testing::BackEnd> all = testing::backEnds();
    const auto maria = std::find_if(all.begin(), all.end(), [](const testing::BackEnd &b) { return b.engine == db::Engine::MariaDb; });
    if (maria == all.end())
        QSKIP("no MariaDB server");
    ScratchDatabase scratch(*maria, "userfieldinuse");
    testing::loadCompanySchema(scratch.database());
    addEntry(scratch.database());
    db::ConnectionSpec spec = scratch.spec();
    // The change should give up after a third of 3 seconds; the test accepts anything under 2.9
    // seconds.
    spec.serverWaitSeconds = 3;
    const std::unique_ptr<db::Database> other = db::Database::open(spec);
    const std::unique_ptr<db::Database> mine = db::Database::open(spec);
    // Reading DIARIO inside an open transaction keeps the table held for that session until it
    // ends.
    other->beginTransaction();
    other->scalar(QStringLiteral("SELECT COUNT(*) FROM DIARIO"));

    QElapsedTimer waited;
    waited.start();
    const FieldDefinition notes = journalField(QStringLiteral("Notas"), QStringLiteral("Memo"));
    try {
        userfields::addField(*mine, notes);
        QFAIL("the column was added to a table in use");
    } catch (const db::DbError &error) {
        // Refused as busy, not as a refusal of the field itself.
        QCOMPARE(error.kind(), db::DbErrorKind::Busy);
    }
    QVERIFY(waited.elapsed() < 2900);
    // The rollback frees the table; nothing was stored by the refused call, and the same addField
    // then succeeds.
    other->rollback();
    QVERIFY(!mine->hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));
    QCOMPARE(definitions(*mine), 0);
    userfields::addField(*mine, notes);
    QVERIFY(mine->hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));
}

QTEST_MAIN(TestUserFieldSchema)
#include "tst_userfieldschema.moc"
