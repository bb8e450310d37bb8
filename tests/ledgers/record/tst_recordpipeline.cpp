// Saving a record through a list window: keys refused by the database, other refusals, the grid
// brought up to date by key, and the transaction closed on every path; on SQLite and MariaDB.
#include "ledgers/ListWindowFixture.h"

#include "platform/db/BrowseSet.h"
#include "platform/ui/DataGrid.h"

#include <QSqlQuery>

using namespace listfixture;

// Each test slot is paired with a _data slot, and QtTest runs the body once for each row the _data
// slot adds; every row names one back end taken from backEnds().
class TestRecordPipeline : public QObject {
    Q_OBJECT
private slots:
    void saves_data();
    void saves();
    void journalKeyStaysInItsDay_data();
    void journalKeyStaysInItsDay();
    void editedKeyIsNeverReplaced_data();
    void editedKeyIsNeverReplaced();
    void keysWithApostrophes_data();
    void keysWithApostrophes();
    void rowDeletedUnderneath_data();
    void rowDeletedUnderneath();
    void refusedDeleteKeepsItsRow_data();
    void refusedDeleteKeepsItsRow();
    void cancelledInsertWritesNothing_data();
    void cancelledInsertWritesNothing();
};

namespace {

// The two seeded keys, 000001 and 000002, are why the saves rows expect the first new key to be
// 000003.
void seedThirdParties(Company &company)
{
    company.db().execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre) VALUES ('000001', 'Ana')");
    company.db().execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre) VALUES ('000002', 'Berta')");
}

// The database refuses the name "Rechazado" for a third party, as a rule of its own would.
void refuseName(Company &company)
{
    QSqlQuery query(company.db().connection());
    // The trigger syntax depends on the engine: SQLite uses a WHEN clause with RAISE(ABORT), and
    // MariaDB uses FOR EACH ROW with SIGNAL SQLSTATE '45000'. On both engines an insert or update
    // that sets Nombre to 'Rechazado' is refused with "Nombre rechazado", and deleting the row
    // named 'Berta' (key 000002) is refused with "Baja rechazada".
    const QStringList statements =
        company.db().engine() == parvela::db::Engine::Sqlite
            ? QStringList{"CREATE TRIGGER RechazoAlta BEFORE INSERT ON REMITENTES WHEN NEW.Nombre = 'Rechazado' "
                          "BEGIN SELECT RAISE(ABORT, 'Nombre rechazado'); END",
                          "CREATE TRIGGER RechazoCambio BEFORE UPDATE ON REMITENTES WHEN NEW.Nombre = 'Rechazado' "
                          "BEGIN SELECT RAISE(ABORT, 'Nombre rechazado'); END",
                          "CREATE TRIGGER RechazoBaja BEFORE DELETE ON REMITENTES WHEN OLD.Nombre = 'Berta' "
                          "BEGIN SELECT RAISE(ABORT, 'Baja rechazada'); END"}
            : QStringList{"CREATE TRIGGER RechazoAlta BEFORE INSERT ON REMITENTES FOR EACH ROW BEGIN IF NEW.Nombre = "
                          "'Rechazado' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Nombre rechazado'; END IF; END",
                          "CREATE TRIGGER RechazoCambio BEFORE UPDATE ON REMITENTES FOR EACH ROW BEGIN IF NEW.Nombre = "
                          "'Rechazado' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Nombre rechazado'; END IF; END",
                          "CREATE TRIGGER RechazoBaja BEFORE DELETE ON REMITENTES FOR EACH ROW BEGIN IF OLD.Nombre = "
                          "'Berta' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Baja rechazada'; END IF; END"};
    // Each trigger is created by its own exec, and a failure reports the driver's error text.
    for (const QString &statement : statements)
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
}

// Looks the key up by name; the saves rows expect an empty key when no row holds the name.
QString storedKeyOf(Company &company, const QString &name)
{
    return company.scalar("SELECT ID_REMITENTES FROM REMITENTES WHERE Nombre = ?", {name}).toString();
}

// The browse row of the key, or -1.
int browseRecord(TestList &list, const QString &key)
{
    return list.browseSet()->findRecord(list.KeyFieldName, key);
}

// The actions triggered afterwards work on the browse set's current record, so this also checks
// that the grid focus actually moved it to the key's row.
void focusKey(TestList &list, const QString &key)
{
    list.grid()->focusRecord(browseRecord(list, key));
    QCOMPARE(list.browseSet()->value(list.browseSet()->currentRecord(), list.KeyFieldName).toString(), key);
}

// Checks the state every test must end in: no transaction open on the list's connection, both the
// list and its record form in View mode, no unsaved changes and no operation still running.
void verifyAtRest(TestList &list)
{
    QVERIFY(!list.Connection().inTransaction());
    QCOMPARE(list.Mode, RecordMode::View);
    QCOMPARE(list.RecordForm->Mode, RecordMode::View);
    QVERIFY(!list.HasUnsavedChanges());
    QVERIFY(!list.OperationRunning());
}

} // namespace

void TestRecordPipeline::saves_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("keyRefusals");
    QTest::addColumn<QStringList>("names");       // typed at each show; a null name cancels
    QTest::addColumn<QString>("storedKey");       // of the last name typed; empty: not stored
    QTest::addColumn<int>("messages");         // the database's refusals, and the question on cancelling
    // The rows cover each back end, with insert and copy sharing one set of cases and edit having
    // its own.
    for (const parvela::testing::BackEnd &backEnd : parvela::testing::backEnds()) {
        const QByteArray tag = backEnd.name.toUtf8();
        for (const QString operation : {"insert", "copy"}) {
            const QByteArray row = tag + ' ' + operation.toUtf8();
            // There is no refusal, so the new row takes the next key after the two seeded ones,
            // 000003.
            QTest::newRow(row + " stored") << backEnd.name << operation << 0 << QStringList{"Nuevo"} << "000003" << 0;
            // The other user stores 000003 before the first OK, so the save retries and stores
            // 000004.
            QTest::newRow(row + " key refused once") << backEnd.name << operation << 1 << QStringList{"Nuevo"} << "000004" << 0;
            // The other user stores 000003, and othersTakeKeys = 2 makes two more keys taken,
            // 000004 and 000005, so the row lands on 000006.
            QTest::newRow(row + " key refused 3 times") << backEnd.name << operation << 3 << QStringList{"Nuevo"} << "000006" << 0;
            // The fourth refusal rolls the other user's rows back with the save's transaction; the
            // further key is taken in a transaction of its own.
            QTest::newRow(row + " key refused 4 times") << backEnd.name << operation << 4 << QStringList{"Nuevo"} << "000004" << 0;
            // After five refusals the window is shown again, and the null second name cancels it.
            // This gives two messages, and nothing is stored under "Nuevo".
            QTest::newRow(row + " key refused 5 times")
                << backEnd.name << operation << 5 << QStringList{"Nuevo", QString()} << "" << 2;
            // The trigger refuses "Rechazado" with one message and the window is shown again for
            // "Bueno". The refused insert wrote nothing, so 000003 is still the first free key.
            QTest::newRow(row + " other refusal") << backEnd.name << operation << 0
                                                  << QStringList{"Rechazado", "Bueno"} << "000003" << 1;
        }
        // An edit keeps the row's key, so the renamed row is still 000001.
        QTest::newRow(tag + " edit stored") << backEnd.name << "edit" << 0 << QStringList{"Ana Ruiz"} << "000001" << 0;
        QTest::newRow(tag + " edit other refusal")
            << backEnd.name << "edit" << 0 << QStringList{"Rechazado", "Anabel"} << "000001" << 1;
        // lastName falls back to "Rechazado", which no row holds, so storedKey is empty; the end
        // of saves() checks that 000001 still reads "Ana".
        QTest::newRow(tag + " edit refused, then cancelled")
            << backEnd.name << "edit" << 0 << QStringList{"Rechazado", QString()} << "" << 2;
    }
}

void TestRecordPipeline::saves()
{
    QFETCH(QString, operation);
    QFETCH(int, keyRefusals);
    QFETCH(QStringList, names);
    QFETCH(QString, storedKey);
    QFETCH(int, messages);
    Company company;
    seedThirdParties(company);
    refuseName(company);
    TestList list(company.context(), "REMITENTES", "ID_REMITENTES", "Nombre", "000001");
    list.ActionRefrescarExecute();
    focusKey(list, "000001");
    // The count is taken after the refresh, so it can be compared once the action has finished.
    const int rowsBefore = list.browseSet()->recordCount();

    Person person;
    person.names = names;
    // A second connection to the same scratch database, so its inserts are not part of the
    // window's transaction.
    std::unique_ptr<parvela::db::Database> otherUser = company.scratch.openAnother();
    // show is the index of the window's showing, starting at 0. Only on the first showing, and
    // only when refusals are expected, the other user stores the key the window generated, and the
    // remaining refusals go to othersTakeKeys; for example, keyRefusals 3 stores 000003 and sets
    // 2.
    person.beforeOk = [&](int show) {
        if (show == 0 && keyRefusals > 0) {
            // Another user stores the key this window was given while it is open.
            otherUser->execute("INSERT INTO REMITENTES (ID_REMITENTES) VALUES (?)", {list.generatedKey()});
            list.othersTakeKeys = keyRefusals - 1;
        }
    };
    person.attendTo(list);
    // trigger() returns only after the record window has closed, which is why the results are
    // checked right after it. Any operation other than insert or copy runs an edit.
    if (operation == "insert")
        list.action("DataSetInsert1")->trigger();
    else if (operation == "copy")
        list.action("DataSetCopy")->trigger();
    else
        list.action("DataSetEdit1")->trigger();

    // A null last name means the window was cancelled, so the name looked up is the first one
    // typed. For example, {"Nuevo", null} gives "Nuevo" and {"Rechazado", "Bueno"} gives "Bueno".
    const QString lastName = names.last().isNull() ? names.first() : names.last();
    // The window is shown once for each name in the list.
    QCOMPARE(person.shows, names.size());
    QCOMPARE(person.messages.size(), messages);
    QCOMPARE(storedKeyOf(company, lastName), storedKey);
    verifyAtRest(list);
    // A stored row must be in the grid with its new name and be the current record; insert and
    // copy add one row, while edit adds none.
    if (!storedKey.isEmpty()) {
        const int record = browseRecord(list, storedKey);
        QVERIFY(record >= 0);
        QCOMPARE(list.browseSet()->value(record, "Nombre").toString(), lastName);
        QCOMPARE(list.browseSet()->currentRecord(), record);
        QCOMPARE(list.browseSet()->recordCount(), rowsBefore + (operation == "edit" ? 0 : 1));
    } else {
        QCOMPARE(list.browseSet()->recordCount(), rowsBefore);
    }
    if (operation == "copy")   // the source row is unchanged
        QCOMPARE(company.scalar("SELECT Nombre FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString(), QStringLiteral("Ana"));
    // A cancelled edit must leave row 000001 with its seeded name.
    if (operation == "edit" && storedKey.isEmpty())
        QCOMPARE(company.scalar("SELECT Nombre FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString(), QStringLiteral("Ana"));
}

void TestRecordPipeline::journalKeyStaysInItsDay_data()
{
    parvela::testing::addBackEndRows();
}

void TestRecordPipeline::journalKeyStaysInItsDay()
{
    Company company;
    // Two entries share the prefix 2508120 and one has 2508150; the highest key overall is
    // 2508150001.
    for (const QString key : {"2508120001", "2508120002", "2508150001"})
        company.db().execute("INSERT INTO DIARIO (ID_DIARIO, CONCEPTOSConcepto) VALUES (?, 'x')", {key});
    TestList list(company.context(), "DIARIO", "ID_DIARIO", "CONCEPTOSConcepto", "");
    list.ActionRefrescarExecute();
    Person person;
    person.names = {"Cobro"};
    std::unique_ptr<parvela::db::Database> otherUser = company.scratch.openAnother();
    // Sets a key that the other user then stores first, so the save has to find another key.
    person.beforeOk = [&](int) {
        // The entry window keys the entry by its date, and another user stores that key first.
        list.editRecord()->setValue("ID_DIARIO", "2508120003");
        list.setGeneratedKey("2508120003");
        otherUser->execute("INSERT INTO DIARIO (ID_DIARIO) VALUES ('2508120003')");
    };
    person.attendTo(list);
    list.action("DataSetInsert1")->trigger();
    // The retry continues its own day's sequence at 2508120004, and does not follow the highest
    // key, 2508150001.
    QCOMPARE(company.scalar("SELECT ID_DIARIO FROM DIARIO WHERE CONCEPTOSConcepto = 'Cobro'").toString(),
             QStringLiteral("2508120004"));
    QVERIFY(person.messages.isEmpty());
    verifyAtRest(list);
}

void TestRecordPipeline::editedKeyIsNeverReplaced_data()
{
    parvela::testing::addBackEndRows();
}

void TestRecordPipeline::editedKeyIsNeverReplaced()
{
    // An account is named by its key: a name already taken is refused with a message, never stored
    // under another name.
    Company company;
    company.db().execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES ('Caja', 'a')");
    company.db().execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES ('Banco', 'b')");
    // The key field is also the edited field, so the typed name becomes the row's key.
    TestList list(company.context(), "CUENTAS", "ID_CUENTAS", "ID_CUENTAS", "");
    list.ActionRefrescarExecute();
    focusKey(list, "Banco");
    Person person;
    // Renaming Banco to Caja, which is already taken, is refused; the null name then cancels the
    // window.
    person.names = {"Caja", QString()};
    person.attendTo(list);
    list.action("DataSetEdit1")->trigger();
    QCOMPARE(person.messages.size(), 2);   // the refusal, then the question as the window is cancelled
    QCOMPARE(person.messages.last(), QStringLiteral("¿Desea guardar los cambios?"));
    // Neither row was added, removed or renamed, and Banco keeps its description.
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM CUENTAS").toInt(), 2);
    QCOMPARE(company.scalar("SELECT Descripcion FROM CUENTAS WHERE ID_CUENTAS = 'Banco'").toString(), QStringLiteral("b"));
    verifyAtRest(list);
}

void TestRecordPipeline::keysWithApostrophes_data()
{
    parvela::testing::addBackEndRows();
}

void TestRecordPipeline::keysWithApostrophes()
{
    Company company;
    // The doubled quotes store the keys Caixa d'Estalvis and x' OR '1'='1 with their apostrophes.
    company.db().execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES ('Caixa d''Estalvis', 'a')");
    company.db().execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES ('x'' OR ''1''=''1', 'b')");
    company.db().execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES ('Banco', 'c')");
    TestList list(company.context(), "CUENTAS", "ID_CUENTAS", "Descripcion", "");
    list.ActionRefrescarExecute();
    Person person;
    // Delete also shows the record window, so "borrada" is typed for the delete after "cambiada"
    // is used for the edit.
    person.names = {"cambiada", "borrada"};
    person.attendTo(list);
    focusKey(list, "Caixa d'Estalvis");
    list.action("DataSetEdit1")->trigger();
    QCOMPARE(company.scalar("SELECT Descripcion FROM CUENTAS WHERE ID_CUENTAS = ?", {"Caixa d'Estalvis"}).toString(),
             QStringLiteral("cambiada"));
    focusKey(list, "x' OR '1'='1");
    list.action("DataSetDelete1")->trigger();
    QVERIFY(person.messages.isEmpty());
    // Only the focused row is gone. A WHERE clause built by pasting in the second key would have
    // matched every row.
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM CUENTAS").toInt(), 2);
    QCOMPARE(browseRecord(list, "x' OR '1'='1"), -1);
    QCOMPARE(list.browseSet()->value(browseRecord(list, "Caixa d'Estalvis"), "Descripcion").toString(),
             QStringLiteral("cambiada"));
    verifyAtRest(list);
}

void TestRecordPipeline::rowDeletedUnderneath_data()
{
    parvela::testing::addBackEndRows();
}

void TestRecordPipeline::rowDeletedUnderneath()
{
    // Each operation starts from a fresh company and a fresh list.
    for (const QString operation : {"edit", "view", "delete", "copy"}) {
        Company company;
        seedThirdParties(company);
        TestList list(company.context(), "REMITENTES", "ID_REMITENTES", "Nombre", "000001");
        list.ActionRefrescarExecute();
        focusKey(list, "000002");
        // The row is deleted after the grid loaded, so the browse set still holds 000002.
        company.scratch.openAnother()->execute("DELETE FROM REMITENTES WHERE ID_REMITENTES = '000002'");
        Person person;
        person.names = {"Nadie"};
        person.attendTo(list);
        if (operation == "edit")
            list.action("DataSetEdit1")->trigger();
        else if (operation == "view")
            list.action("DataSetVisualizar")->trigger();
        else if (operation == "delete")
            list.action("DataSetDelete1")->trigger();
        else
            list.action("DataSetCopy")->trigger();
        // Each action finds the row missing before showing the window, tells the person, and shows
        // nothing.
        QCOMPARE(person.messages, QStringList{"El registro ha sido eliminado."});
        QCOMPARE(person.shows, 0);
        QCOMPARE(company.scalar("SELECT COUNT(*) FROM REMITENTES").toInt(), 1);
        // No refresh follows the message, so the stale row stays in the grid.
        QVERIFY(browseRecord(list, "000002") >= 0);
        verifyAtRest(list);
    }
}

void TestRecordPipeline::refusedDeleteKeepsItsRow_data()
{
    parvela::testing::addBackEndRows();
}

void TestRecordPipeline::refusedDeleteKeepsItsRow()
{
    Company company;
    seedThirdParties(company);
    refuseName(company);
    TestList list(company.context(), "REMITENTES", "ID_REMITENTES", "Nombre", "000001");
    list.ActionRefrescarExecute();
    // 000002 is Berta, whose deletion the trigger refuses.
    focusKey(list, "000002");
    Person person;
    // The empty but non-null name presses OK and the delete is refused; the window is shown again,
    // and the null name closes it without OK. Unlike an edit, no question follows.
    person.names = {"", QString()};
    person.attendTo(list);
    list.action("DataSetDelete1")->trigger();
    QCOMPARE(person.shows, 2);
    QCOMPARE(person.messages.size(), 1);
    QVERIFY(person.messages.first().contains("Baja rechazada"));
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM REMITENTES").toInt(), 2);
    QVERIFY(browseRecord(list, "000002") >= 0);
    verifyAtRest(list);
}

void TestRecordPipeline::cancelledInsertWritesNothing_data()
{
    parvela::testing::addBackEndRows();
}

void TestRecordPipeline::cancelledInsertWritesNothing()
{
    Company company;
    seedThirdParties(company);
    TestList list(company.context(), "REMITENTES", "ID_REMITENTES", "Nombre", "000001");
    list.ActionRefrescarExecute();
    Person person;
    person.names = {QString()};
    person.attendTo(list);
    // The insert is triggered without focusing a row first.
    list.action("DataSetInsert1")->trigger();
    // The new row's key is pending from the start: closing without OK asks first.
    QCOMPARE(person.messages, QStringList{"¿Desea guardar los cambios?"});
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM REMITENTES").toInt(), 2);
    // The cancelled insert leaves the grid with only the two seeded rows.
    QCOMPARE(list.browseSet()->recordCount(), 2);
    verifyAtRest(list);
}

// Generates main(), which runs every private slot of the class.
QTEST_MAIN(TestRecordPipeline)
#include "tst_recordpipeline.moc"
