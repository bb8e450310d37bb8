// The one-row edit chain: loading by a bound key, editing with a change log, applying through the
// hooks in one transaction, and the refusals a real database gives (a vanished row, a duplicate
// key taken by another connection, a value too long), on both back ends.
#include "platform/db/RecordSet.h"
#include "platform/db/SchemaCatalog.h"
#include "support/BackEnds.h"

#include <QSignalSpy>
#include <QTest>

using namespace parvela;
using namespace parvela::db;

namespace {

// Nombre is limited to ten characters and ID to 32; the flag column is TINYINT(1) on MariaDB and
// BIT otherwise, both of which the catalogue reads as a boolean.
void createAccounts(Database &db)
{
    const bool maria = db.dialect().isMariaDb();
    db.execute(QStringLiteral("CREATE TABLE Cuentas (ID VARCHAR(32) NOT NULL PRIMARY KEY, Nombre VARCHAR(10) NOT NULL, "
                              "Fecha DATETIME, Importe DOUBLE, Activo %1)")
                   .arg(maria ? "TINYINT(1)" : "BIT"));
}

// Values are bound, not pasted, so awkward keys reach the table exactly as given.
void addRow(Database &db, const QString &id, const QString &name)
{
    db.execute("INSERT INTO Cuentas (ID, Nombre) VALUES (?, ?)", {id, name});
}

// A scratch database with the accounts table, its catalogue and an edit chain on that table.
struct AccountsFixture {
    // Members are built in declaration order: the scratch database, the reference to its
    // connection, the catalogue, then the set. The comma expression creates the table after the
    // catalogue is built and before the set is built on that table.
    explicit AccountsFixture(const char *tag, const testing::BackEnd &backEnd = testing::currentBackEnd())
        : scratch(backEnd, tag), db(scratch.database()), catalog(db), set((createAccounts(db), db), catalog, "cuentas")
    {
    }
    testing::ScratchDatabase scratch;
    Database &db;
    SchemaCatalog catalog;
    RecordSet set;
};

// Records what the apply asked of its owner; answers as told.
class RecordingHooks : public ApplyHooks {
public:
    // Names of the hooks in the order they were called, compared against the expected sequence.
    QStringList calls;
    // When unset, an update error answers Abort and a reconcile error answers Fail.
    std::function<UpdateAction(PendingUpdate &, const DbError &)> onError;
    std::function<ReconcileAction(PendingUpdate &, const DbError &)> onReconcile;
    // When set, beforeApply records whether this connection already had a transaction open.
    Database *database = nullptr;
    bool inTransactionBefore = false;

    void beforeApply(RecordSet &) override
    {
        calls << "before";
        inTransactionBefore = database && database->inTransaction();
    }
    UpdateAction updateError(RecordSet &, PendingUpdate &update, const DbError &error) override
    {
        calls << "error";
        return onError ? onError(update, error) : UpdateAction::Abort;
    }
    void afterApply(RecordSet &, bool applied) override { calls << (applied ? "after ok" : "after failed"); }
    ReconcileAction reconcileError(RecordSet &, PendingUpdate &update, const DbError &error) override
    {
        calls << "reconcile";
        return onReconcile ? onReconcile(update, error) : ReconcileAction::Fail;
    }
};

} // namespace

class TestRecordSet : public QObject {
    Q_OBJECT
private slots:
    void awkwardKeysLoadAndSave_data();
    void awkwardKeysLoadAndSave();
    void insertRefusesMissingRequiredValue_data() { testing::addBackEndRows(); }
    void insertRefusesMissingRequiredValue();
    void vanishedRowIsRecordNotFound_data() { testing::addBackEndRows(); }
    void vanishedRowIsRecordNotFound();
    void duplicateKeyFromAnotherConnectionIsRekeyed_data() { testing::addBackEndRows(); }
    void duplicateKeyFromAnotherConnectionIsRekeyed();
    void reconcileRunsOneFurtherApplyOnly_data() { testing::addBackEndRows(); }
    void reconcileRunsOneFurtherApplyOnly();
    void valueTooLongIsRefusedWhole_data() { testing::addBackEndRows(); }
    void valueTooLongIsRefusedWhole();
    void copyCancelAndDelete_data() { testing::addBackEndRows(); }
    void copyCancelAndDelete();
    void datesInEveryForm_data();
    void datesInEveryForm();
    void settingsRowRoundTrip_data() { testing::addBackEndRows(); }
    void settingsRowRoundTrip();
};

void TestRecordSet::awkwardKeysLoadAndSave_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QString>("key");
    // Keys with a quote, a backslash, the pattern characters % and _, a text that would change a
    // statement pasted into it, and non-ASCII letters.
    const QStringList keys{"O'Brien", "back\\slash", "100%", "a_b", "x' OR '1'='1", "Ñandú"};
    for (const testing::BackEnd &backEnd : testing::backEnds()) {
        for (const QString &key : keys)
            QTest::newRow(qPrintable(backEnd.name + " " + key)) << backEnd.name << key;
    }
}

void TestRecordSet::awkwardKeysLoadAndSave()
{
    QFETCH(QString, key);
    AccountsFixture f("keys");
    Database &db = f.db;
    RecordSet &set = f.set;
    // Decoys that a pasted or wildcard key would hit.
    addRow(db, "100", "decoy");
    addRow(db, "a1b", "decoy");
    addRow(db, "x", "decoy");
    addRow(db, key, "target");
    QVERIFY(set.loadByKey(key));
    QCOMPARE(set.recordCount(), 1);
    QCOMPARE(set.value("ID").toString(), key);
    set.setValue("Nombre", "changed");
    QCOMPARE(set.state(), RecordState::Edit);
    const ApplyResult result = set.applyUpdates();
    QVERIFY2(result.applied, result.error ? qPrintable(result.error->message()) : "");
    auto other = f.scratch.openAnother();
    // Read on another connection, so the change is committed; counted by name, so exactly one row
    // was written.
    QCOMPARE(other->scalar("SELECT COUNT(*) FROM Cuentas WHERE Nombre = 'changed'").toInt(), 1);
    QCOMPARE(other->scalar("SELECT Nombre FROM Cuentas WHERE ID = ?", {key}).toString(), QStringLiteral("changed"));
    // A key with one more character loads nothing: the lookup is exact, not a prefix match.
    QVERIFY(!set.loadByKey(key + "z"));
}

void TestRecordSet::insertRefusesMissingRequiredValue()
{
    AccountsFixture f("required");
    testing::ScratchDatabase &scratch = f.scratch;
    Database &db = f.db;
    RecordSet &set = f.set;
    // The table is opened with no rows, so the insert is the only record.
    set.openEmpty();
    QSignalSpy newRecords(&set, &RecordSet::newRecord);
    QSignalSpy changes(&set, &RecordSet::fieldChanged);
    set.insert();
    QCOMPARE(newRecords.size(), 1);
    set.setValue("ID", "A1");
    set.setValue("Nombre", "");   // an empty text is no value
    // Two setValue calls give one fieldChanged: the empty Nombre is taken as no change to the new
    // record's field.
    QCOMPARE(changes.size(), 1);
    set.setFieldLabel("Nombre", "Nombre de la cuenta");   // the message names the field so
    try {
        // post checks required fields and throws a DbError of kind MissingValue, naming the field
        // by the label set above.
        set.post();
        QFAIL("posted without a required value");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbErrorKind::MissingValue);
        QVERIFY2(e.message().contains("«Nombre de la cuenta»"), qPrintable(e.message()));
    }
    QCOMPARE(set.state(), RecordState::Insert);   // the user's values stay
    QVERIFY(set.isModified());
    // Once Nombre has a value, post succeeds and moves the insert into the change log as one
    // pending change.
    set.setValue("Nombre", "Banco");
    set.post();
    QCOMPARE(set.changeCount(), 1);
    // Applying writes the pending change and empties the log, and no transaction is left open.
    QVERIFY(set.applyUpdates().applied);
    QCOMPARE(set.changeCount(), 0);
    QVERIFY(!db.inTransaction());
    QCOMPARE(scratch.openAnother()->scalar("SELECT Nombre FROM Cuentas WHERE ID = 'A1'").toString(),
             QStringLiteral("Banco"));
}

void TestRecordSet::vanishedRowIsRecordNotFound()
{
    AccountsFixture f("vanished");
    testing::ScratchDatabase &scratch = f.scratch;
    Database &db = f.db;
    RecordSet &set = f.set;
    addRow(db, "A1", "uno");
    addRow(db, "A2", "dos");
    QVERIFY(set.loadByKey("A1"));
    set.setValue("Nombre", "nuevo");
    // Another connection deletes the row after it was loaded and edited, so the update meets no
    // row.
    scratch.openAnother()->execute("DELETE FROM Cuentas WHERE ID = 'A1'");
    RecordingHooks hooks;
    // These hooks have no database, so inTransactionBefore stays false, and the default answers
    // Abort and Fail are used.
    ApplyResult result = set.applyUpdates(&hooks);
    QVERIFY(!result.applied);
    QVERIFY(result.error);
    QCOMPARE(result.error->kind(), DbErrorKind::NotFound);
    // On a failed apply the hooks are called as before, error, after with failure, and reconcile
    // last, once.
    QCOMPARE(hooks.calls, (QStringList{"before", "error", "after failed", "reconcile"}));
    QVERIFY(!db.inTransaction());
    QCOMPARE(set.changeCount(), 1);   // still pending, the window can show it again

    // An update that changes nothing to a row that is there is found (not re-keyed).
    QVERIFY(set.loadByKey("A2"));
    set.setValue("Nombre", "dos");
    set.setValue("Importe", 0.0);
    QVERIFY(set.applyUpdates().applied);

    QVERIFY(set.loadByKey("A2"));
    scratch.openAnother()->execute("DELETE FROM Cuentas WHERE ID = 'A2'");
    // A delete of a row that is already gone is refused the same way.
    set.remove();
    result = set.applyUpdates();
    QVERIFY(!result.applied);
    QCOMPARE(result.error->kind(), DbErrorKind::NotFound);
}

void TestRecordSet::duplicateKeyFromAnotherConnectionIsRekeyed()
{
    AccountsFixture f("race");
    testing::ScratchDatabase &scratch = f.scratch;
    Database &db = f.db;
    RecordSet &set = f.set;
    set.openEmpty();
    set.insert();
    set.setValue("ID", "K0001");
    set.setValue("Nombre", "mío");
    set.post();
    // Another user stores the same key between the key's computation and the apply.
    scratch.openAnother()->execute("INSERT INTO Cuentas (ID, Nombre) VALUES ('K0001', 'suyo')");

    RecordingHooks hooks;
    hooks.database = &db;
    // Only a refused insert with a duplicate key is re-keyed and retried; any other refusal
    // aborts.
    hooks.onError = [](PendingUpdate &update, const DbError &error) {
        if (!error.isDuplicateKey() || update.kind() != UpdateKind::Insert)
            return UpdateAction::Abort;
        update.setValue("ID", "K0002");
        return UpdateAction::Retry;
    };
    const ApplyResult result = set.applyUpdates(&hooks);
    QVERIFY2(result.applied, result.error ? qPrintable(result.error->message()) : "");
    // Two attempts: K0001 is refused, then K0002 is written.
    QCOMPARE(result.attempts, 2);
    // beforeApply saw the transaction already open, so the whole apply runs inside one.
    QVERIFY(hooks.inTransactionBefore);
    // A retry that succeeds calls no reconcile hook.
    QCOMPARE(hooks.calls, (QStringList{"before", "error", "after ok"}));
    QCOMPARE(set.value("ID").toString(), QStringLiteral("K0002"));   // the new key reached the row
    auto other = scratch.openAnother();
    QCOMPARE(other->scalar("SELECT Nombre FROM Cuentas WHERE ID = 'K0001'").toString(), QStringLiteral("suyo"));
    QCOMPARE(other->scalar("SELECT Nombre FROM Cuentas WHERE ID = 'K0002'").toString(), QStringLiteral("mío"));
}

void TestRecordSet::reconcileRunsOneFurtherApplyOnly()
{
    AccountsFixture f("reconcile");
    testing::ScratchDatabase &scratch = f.scratch;
    Database &db = f.db;
    RecordSet &set = f.set;
    // A and B are taken; Z is free.
    addRow(db, "A", "taken");
    addRow(db, "B", "taken");
    set.openEmpty();
    // Two changes: the first goes in, the second keeps being refused.
    set.insert();
    set.setValue("ID", "Z");
    set.setValue("Nombre", "first");
    // A second insert while the first is not yet posted; two changes are pending at the end, so
    // the first is kept.
    set.insert();
    set.setValue("ID", "A");
    set.setValue("Nombre", "second");
    set.post();

    RecordingHooks hooks;
    int errors = 0;
    // errors counts over both applies. First apply: refusals 1 and 2 answer Retry, 3 answers
    // Abort; reconcile moves the key to B, still taken, and asks for one more apply, whose refusal
    // is the fourth and aborts. Reconcile is not asked a second time.
    hooks.onError = [&errors](PendingUpdate &, const DbError &) {
        return ++errors < 3 ? UpdateAction::Retry : UpdateAction::Abort;
    };
    hooks.onReconcile = [](PendingUpdate &update, const DbError &) {
        update.setValue("ID", "B");   // still taken
        return ReconcileAction::ApplyAgain;
    };
    const ApplyResult result = set.applyUpdates(&hooks);
    QVERIFY(!result.applied);
    QVERIFY(result.error->isDuplicateKey());
    QCOMPARE(hooks.calls.count("reconcile"), 1);
    // beforeApply runs once per apply, so there were two applies in all.
    QCOMPARE(hooks.calls.count("before"), 2);
    QVERIFY(!db.inTransaction());
    // Nothing half written: the first change was rolled back with the second.
    QCOMPARE(scratch.openAnother()->scalar("SELECT COUNT(*) FROM Cuentas").toInt(), 2);
    // Both changes stay pending after the rollback, Z included.
    QCOMPARE(set.changeCount(), 2);
}

// A text longer than its column is refused before any SQL on both engines (SQLite would keep it
// whole beyond its declared length, MariaDB refuses it), and is never cut.
void TestRecordSet::valueTooLongIsRefusedWhole()
{
    AccountsFixture f("toolong");
    Database &db = f.db;
    RecordSet &set = f.set;
    // The label set here is the name the refusal message must carry.
    set.setFieldLabel("Nombre", "Nombre de la cuenta");
    set.openEmpty();
    set.insert();
    set.setValue("ID", "L1");
    // 25 characters against a column of ten: the message must carry both numbers.
    const QString typed = QStringLiteral("demasiado largo para diez");
    set.setValue("Nombre", typed);
    try {
        // The refusal comes out of applyUpdates as a thrown DbError, not as a result with applied
        // false.
        set.applyUpdates();
        QFAIL("a text longer than its column was taken");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbErrorKind::ValueTooLong);
        QVERIFY2(e.message().contains("«Nombre de la cuenta»") && e.message().contains("10")
                     && e.message().contains("25"),
                 qPrintable(e.message()));
    }
    // The record stays in insert with the full text, nothing cut, and nothing reached the table.
    QCOMPARE(set.state(), RecordState::Insert);
    QCOMPARE(set.value("Nombre").toString(), typed);
    QVERIFY(!db.inTransaction());
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Cuentas").toInt(), 0);

    // Ten characters fit, a pair of surrogates being one; they are stored whole.
    const QString ten = QStringLiteral("añoñ\U0001F642\U0001F642abcd");
    // a, ñ, o, ñ, two emoji, a, b, c, d make ten characters, though the QString holds twelve
    // UTF-16 units.
    set.setValue("Nombre", ten);
    QVERIFY(set.applyUpdates().applied);
    QCOMPARE(db.scalar("SELECT Nombre FROM Cuentas WHERE ID = 'L1'").toString(), ten);

    // A longer text stored before (SQLite does not stop one) does not block other changes.
    if (db.dialect().isSqlite()) {
        // This name has 21 characters, more than the column's ten, and goes in with plain SQL, not
        // through the set.
        addRow(db, "L2", "un nombre de veinte c");
        QVERIFY(set.loadByKey("L2"));
        // Only Importe changes; the apply must succeed though the stored Nombre is already over
        // the length.
        set.setValue("Importe", 5.0);
        QVERIFY(set.applyUpdates().applied);
    }
}

void TestRecordSet::copyCancelAndDelete()
{
    AccountsFixture f("copy");
    testing::ScratchDatabase &scratch = f.scratch;
    Database &db = f.db;
    RecordSet &set = f.set;
    db.execute("INSERT INTO Cuentas (ID, Nombre, Importe, Activo) VALUES ('S1', 'fuente', 12.5, 1)");
    QVERIFY(set.loadByKey("S1"));
    // insertCopy copies the current record's values with ID replaced by S2.
    set.insertCopy("ID", "S2");
    QCOMPARE(set.recordCount(), 2);
    QCOMPARE(set.currentIndex(), 0);   // the copy comes first and is current
    QCOMPARE(set.value("ID").toString(), QStringLiteral("S2"));
    QCOMPARE(set.value("Importe").toDouble(), 12.5);
    QCOMPARE(set.changeCount(), 1);    // only the copy is to be written
    QVERIFY(set.applyUpdates().applied);
    auto other = scratch.openAnother();
    QCOMPARE(other->scalar("SELECT COUNT(*) FROM Cuentas WHERE Nombre = 'fuente' AND Importe = 12.5").toInt(), 2);

    // Cancelling gives back the loaded values and writes nothing.
    QVERIFY(set.loadByKey("S1"));
    set.setValue("Nombre", "otro");
    QVERIFY(set.isModified());
    // cancelUpdates drops the pending edit, puts the loaded values back and leaves the log empty.
    set.cancelUpdates();
    QCOMPARE(set.value("Nombre").toString(), QStringLiteral("fuente"));
    QCOMPARE(set.changeCount(), 0);

    // An insert cancelled before it was posted leaves nothing.
    set.insert();
    set.setValue("ID", "S3");
    // cancel drops the unposted insert and makes S1 current again.
    set.cancel();
    QCOMPARE(set.recordCount(), 1);
    QCOMPARE(set.value("ID").toString(), QStringLiteral("S1"));

    // Removing the only record leaves none and logs one delete.
    set.remove();
    QCOMPARE(set.recordCount(), 0);
    QCOMPARE(set.changeCount(), 1);
    QVERIFY(set.applyUpdates().applied);
    // Of S1 and its copy S2, only S2 is left.
    QCOMPARE(other->scalar("SELECT COUNT(*) FROM Cuentas").toInt(), 1);
}

void TestRecordSet::datesInEveryForm_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("stored");
    // Every row is expected back either as 21:05:07 on that day or as that day's midnight.
    const QDateTime evening(QDate(2024, 2, 29), QTime(21, 5, 7));
    const QDateTime midnight(QDate(2024, 2, 29), QTime(0, 0));
    for (const testing::BackEnd &b : testing::backEnds()) {
        const QByteArray n = b.name.toLatin1();
        QTest::newRow(n + " QDate") << b.name << QVariant(QDate(2024, 2, 29)) << midnight;
        QTest::newRow(n + " QDateTime") << b.name << QVariant(evening) << evening;
        // A UTC value is expected back with the same clock time, not moved to local time.
        QTest::newRow(n + " UTC") << b.name << QVariant(QDateTime(evening.date(), evening.time(), Qt::UTC)) << evening;
        // The milliseconds are expected to be dropped.
        QTest::newRow(n + " ms") << b.name << QVariant(evening.addMSecs(345)) << evening;
        QTest::newRow(n + " iso T") << b.name << QVariant("2024-02-29T21:05:07") << evening;
        // The Z marker and the milliseconds are both expected to be dropped, leaving 21:05:07.
        QTest::newRow(n + " iso Z") << b.name << QVariant("2024-02-29T21:05:07.123Z") << evening;
        QTest::newRow(n + " date text") << b.name << QVariant("2024-02-29") << midnight;
        // Day first: 29/02/2024 is read as the 29th of February.
        QTest::newRow(n + " dmy") << b.name << QVariant("29/02/2024 21:05:07") << evening;
    }
}

void TestRecordSet::datesInEveryForm()
{
    QFETCH(QVariant, value);
    QFETCH(QDateTime, stored);
    AccountsFixture f("dates");
    Database &db = f.db;
    RecordSet &set = f.set;
    set.openEmpty();
    set.insert();
    set.setValue("ID", "D1");
    set.setValue("Nombre", "fecha");
    set.setValue("Fecha", value);
    QVERIFY(set.applyUpdates().applied);
    QVERIFY(set.loadByKey("D1"));
    // Compared as ISO text, so to the second.
    QCOMPARE(set.value("Fecha").toDateTime().toString(Qt::ISODate), stored.toString(Qt::ISODate));
    if (db.dialect().isSqlite()) {
        // SQLite keeps the value as text, expected as 2024-02-29 21:05:07 or 2024-02-29 00:00:00.
        QCOMPARE(db.scalar("SELECT Fecha FROM Cuentas").toString(), stored.toString("yyyy-MM-dd HH:mm:ss"));
    }
    // Found by a date bound in another form.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Cuentas WHERE Fecha = ?", {stored.date()}).toInt(),
             stored.time() == QTime(0, 0) ? 1 : 0);
}

void TestRecordSet::settingsRowRoundTrip()
{
    // A table of its own, not the fixture's, with an integer, a flag and a binary column.
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "settings");
    Database &db = scratch.database();
    const bool maria = db.dialect().isMariaDb();
    db.execute(QStringLiteral("CREATE TABLE configuracion (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Clave VARCHAR(50), "
                              "DBVersion INTEGER, VerTodos %1, ImagenFondo %2)")
                   .arg(maria ? "TINYINT(1)" : "BIT", maria ? "LONGBLOB" : "BLOB"));
    // Clave and ImagenFondo are left NULL.
    db.execute("INSERT INTO configuracion (Codigo, DBVersion, VerTodos) VALUES ('1', 3, 0)");
    SchemaCatalog catalog(db);
    RecordSet settings(db, catalog, "configuracion");
    settings.openAll();
    QCOMPARE(settings.recordCount(), 1);
    QCOMPARE(settings.value("DBVersion").toLongLong(), 3);
    QCOMPARE(settings.value("VerTodos").toBool(), false);
    QVERIFY(settings.isNull("Clave"));
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\xff binary", 19);
    // After openAll the set is not in edit, so edit is called before values are set.
    settings.edit();
    settings.setValue("VerTodos", true);
    settings.setValue("ImagenFondo", picture);
    // A quote and a backslash must reach the column unchanged, as the other connection reads back.
    settings.setValue("Clave", "se'cr\\et");
    QVERIFY(settings.applyUpdates().applied);
    auto other = scratch.openAnother();
    QCOMPARE(other->scalar("SELECT Clave FROM configuracion WHERE Codigo = '1'").toString(), QStringLiteral("se'cr\\et"));
    // Opening again must give back all three values as written.
    settings.openAll();
    QCOMPARE(settings.value("VerTodos").toBool(), true);
    QCOMPARE(settings.value("ImagenFondo").toByteArray(), picture);
    QCOMPARE(settings.value("Clave").toString(), QStringLiteral("se'cr\\et"));
}

QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"
