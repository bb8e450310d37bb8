// The settings row: typed reads by column name, edit/post/cancel, and what other readers see.
#include "core/SettingsRow.h"
#include "platform/db/DbError.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"

#include <QSignalSpy>
#include <QTest>

using namespace parvela;
using parvela::testing::ScratchDatabase;

class TestSettingsRow : public QObject {
    Q_OBJECT
private slots:
    // Each _data function adds one row per back end, so each test below runs once against every
    // database the support code provides.
    void typedReadsOfTheDeliveredRow_data() { testing::addBackEndRows(); }
    void typedReadsOfTheDeliveredRow();
    void postStoresBoundValuesCancelDropsThem_data() { testing::addBackEndRows(); }
    void postStoresBoundValuesCancelDropsThem();
    void missingColumnsAndNullsReadEmpty_data() { testing::addBackEndRows(); }
    void missingColumnsAndNullsReadEmpty();
    void emptyTableGetsRowOne_data() { testing::addBackEndRows(); }
    void emptyTableGetsRowOne();
    void refusedPostKeepsTheEdit_data() { testing::addBackEndRows(); }
    void refusedPostKeepsTheEdit();
};

void TestSettingsRow::typedReadsOfTheDeliveredRow()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "settings");
    testing::loadCompanySchema(scratch.database());
    SettingsRow row;
    row.open(scratch.database());
    QCOMPARE(row.text("Codigo"), QStringLiteral("1"));
    QCOMPARE(row.text("apariencia"), QStringLiteral("Parvela"));   // names match without regard to case
    QCOMPARE(row.integer("DecimalesMoneda"), 2);
    QCOMPARE(row.integer("DBVersion"), 0);
    QCOMPARE(row.boolean("VerTodos"), true);
    QCOMPARE(row.boolean("DesactivarDics"), false);
    QVERIFY(row.blob("ImagenFondo").isEmpty());
    QCOMPARE(row.text("Clave"), QString());
}

void TestSettingsRow::postStoresBoundValuesCancelDropsThem()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "settings");
    testing::loadCompanySchema(scratch.database());
    SettingsRow row;
    row.open(scratch.database());
    QSignalSpy changed(&row, &SettingsRow::changed);

    // The explicit length of 11 keeps the bytes after the embedded NUL, which the char-pointer
    // constructor alone would drop, so the blob round trip checks raw bytes.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\x01\x02", 11);
    row.edit();
    row.setValue("Idioma", "Català");
    // Quote, backslash, semicolon and comment dashes come back unchanged only if the value is
    // stored exactly as given, which the second connection's read below checks.
    row.setValue("Clave", "o'neil\\; --");
    row.setValue("ImagenFondo", picture);
    row.setValue("DecimalesMoneda", 4);
    QCOMPARE(row.text("Idioma"), QStringLiteral("Català"));   // readers see the edit at once
    row.post();
    QVERIFY(!row.isEditing());
    // Edit, the four setValue calls and post must together raise changed at least five times; the
    // exact count is left open.
    QVERIFY(changed.count() >= 5);

    SettingsRow other;
    // A second connection sees only what reached the database, so these reads prove post stored
    // the values rather than just keeping them in the row.
    other.open(*scratch.openAnother());
    QCOMPARE(other.text("Idioma"), QStringLiteral("Català"));
    QCOMPARE(other.text("Clave"), QStringLiteral("o'neil\\; --"));
    QCOMPARE(other.blob("ImagenFondo"), picture);
    QCOMPARE(other.integer("DecimalesMoneda"), 4);

    row.edit();
    row.setValue("Idioma", "Deutsch");
    // cancel drops the unposted value, and the row reads the last posted one again.
    row.cancel();
    QCOMPARE(row.text("Idioma"), QStringLiteral("Català"));
    // reload rereads the database, showing that Deutsch never reached it.
    row.reload();
    QCOMPARE(row.text("Idioma"), QStringLiteral("Català"));
}

void TestSettingsRow::missingColumnsAndNullsReadEmpty()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "settings");
    db::Database &db = scratch.database();
    // A bare table with none of the schema's other columns and a NULL Idioma.
    db.execute("CREATE TABLE configuracion (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Idioma VARCHAR(30), VerTodos INTEGER)");
    db.execute("INSERT INTO configuracion (Codigo, Idioma, VerTodos) VALUES ('1', NULL, -1)");
    SettingsRow row;
    row.open(db);
    QVERIFY(!row.hasColumn("DBVersion"));
    // A missing column reads as 0 through integer and as an invalid QVariant through value, with
    // no exception; only setValue on it throws.
    QCOMPARE(row.integer("DBVersion"), 0);
    QCOMPARE(row.text("Idioma"), QString());
    QVERIFY(!row.value("Apariencia").isValid());
    QCOMPARE(row.boolean("VerTodos"), true);   // yes as Access stored it
    row.edit();
    QVERIFY_THROWS_EXCEPTION(db::DbError, row.setValue("DBVersion", 3));
}

void TestSettingsRow::emptyTableGetsRowOne()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "settings");
    db::Database &db = scratch.database();
    testing::loadCompanySchema(db);
    db.execute("DELETE FROM configuracion");
    SettingsRow row;
    row.open(db);
    // With no row in the table, reads give empty values until post inserts one.
    QCOMPARE(row.text("Codigo"), QString());
    row.edit();
    row.setValue("Idioma", "English");
    row.post();
    // The inserted row gets the key "1" although only Idioma was set.
    QCOMPARE(db.scalar("SELECT Codigo FROM configuracion WHERE Idioma = 'English'").toString(), QStringLiteral("1"));
    // After the insert, the row holds a value the database filled in, so the inserted row is read
    // back.
    QCOMPARE(row.integer("DecimalesMoneda"), 2);   // the column's default
}

void TestSettingsRow::refusedPostKeepsTheEdit()
{
    ScratchDatabase scratch(testing::currentBackEnd(), "settings");
    testing::loadCompanySchema(scratch.database());
    SettingsRow row;
    row.open(scratch.database());
    row.edit();
    row.setValue("Codigo", QVariant());   // the key may not be null
    // The database refuses the null key and post throws DbError, but the row stays in edit, so the
    // values are not lost and cancel still returns to the stored row.
    QVERIFY_THROWS_EXCEPTION(db::DbError, row.post());
    QVERIFY(row.isEditing());
    row.cancel();
    QCOMPARE(row.text("Codigo"), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestSettingsRow)
#include "tst_settingsrow.moc"
