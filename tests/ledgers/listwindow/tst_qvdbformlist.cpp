// A list window over a ledger table of the company schema, driven as a person would: opened as a
// tab of the working area or as a picker, its actions, the quick search, and the five record
// operations through a simple record window.
#include "ledgers/ListWindowFixture.h"

#include "core/ScriptRunWatch.h"
#include "core/SettingsAccess.h"
#include "core/StartupHooks.h"
#include "platform/db/BrowseSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PagePreview.h"
#include "platform/ui/QvdxfmPreviewWdxBar.h"

#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTimer>

using namespace listfixture;

class TestQvDBFormList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void actionsFollowTheRows_data();
    void actionsFollowTheRows();
    void endToEnd_data();
    void endToEnd();
    void quickSearchWaitsForTheLastKey_data();
    void quickSearchWaitsForTheLastKey();
    void quickSearchNeverRunsUnderAnOperation_data();
    void sortedListSearchedAndRefreshed_data() { parvela::testing::addBackEndRows(); }
    void sortedListSearchedAndRefreshed();
    void quickSearchNeverRunsUnderAnOperation();
    void pickerSelectsTheRow_data();
    void pickerSelectsTheRow();
    void windowScriptHearsTheRecordWindow_data();
    void windowScriptHearsTheRecordWindow();
    void scriptStoppedByThePersonLeavesTheWindowWorking_data() { parvela::testing::addBackEndRows(); }
    void scriptStoppedByThePersonLeavesTheWindowWorking();
    void printActionPreviewsTheGrid_data();
    void printActionPreviewsTheGrid();

private:
    // Emplaced in init and reset in cleanup, so each test gets its own settings override.
    std::optional<parvela::system::HookOverride<SettingsSource>> m_settings;
};

namespace {

// File-level rather than captured, so the settings lambda from init can read whatever value the
// running test sets later; init sets it back to false.
bool showAll = false;

// Two rows, 000001 Ana and 000002 Berta, which the tests' counts, keys and searches rely on.
void seed(Company &company)
{
    company.db().execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre) VALUES ('000001', 'Ana')");
    company.db().execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre) VALUES ('000002', 'Berta')");
}

// A list over REMITENTES keyed by ID_REMITENTES with "000001" as the initial key; without an owner
// the caller decides whether a working area takes it.
std::unique_ptr<TestList> thirdParties(Company &company, QWidget *owner = nullptr)
{
    return std::make_unique<TestList>(company.context(), "REMITENTES", "ID_REMITENTES", "Nombre", "000001", owner);
}

// The test list's window script in the data folder.
void writeListScript(Company &company, const char *text)
{
    // The base name "QvDBFormListPrueba" is the same one the grid layout is stored under in
    // endToEnd.
    QFile script(company.folder.filePath("QvDBFormListPrueba.fs"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(text);
}

QStringList enabledActions(const TestList &list)
{
    QStringList names;
    // The names come out in this fixed order, so each expected list in actionsFollowTheRows_data
    // must follow it.
    for (QAction *action : {list.action("DataSetInsert1"), list.action("DataSetEdit1"), list.action("DataSetDelete1"), list.action("DataSetCopy"),
                            list.action("ActionSeleccionar"), list.action("ActionBuscar"), list.action("ActionRefrescar")}) {
        if (action->isEnabled())
            names << action->objectName();
    }
    return names;
}

} // namespace

void TestQvDBFormList::init()
{
    showAll = false;
    // Only the "VerTodos" setting is answered; every other column gets an empty QVariant.
    m_settings.emplace(SettingsSourceHook(), [](const QString &column) {
        return column == QLatin1String("VerTodos") ? QVariant(showAll) : QVariant();
    });
}

void TestQvDBFormList::cleanup()
{
    m_settings.reset();
}

void TestQvDBFormList::actionsFollowTheRows_data()
{
    QTest::addColumn<bool>("showAllRows");
    QTest::addColumn<bool>("picker");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QString>("backEnd");
    const QStringList always{"DataSetInsert1", "ActionBuscar", "ActionRefrescar"};
    const QStringList rows{"DataSetInsert1", "DataSetEdit1", "DataSetDelete1", "DataSetCopy", "ActionBuscar", "ActionRefrescar"};
    QStringList pickerRows = rows;
    // Index 4 puts ActionSeleccionar just after DataSetCopy, matching the order enabledActions
    // reports.
    pickerRows.insert(4, "ActionSeleccionar");
    QTest::newRow("opened empty, tab") << false << false << always << "sqlite";
    QTest::newRow("opened empty, picker") << false << true << always << "sqlite";
    QTest::newRow("every row, tab") << true << false << rows << "sqlite";
    QTest::newRow("every row, picker") << true << true << pickerRows << "sqlite";
}

void TestQvDBFormList::actionsFollowTheRows()
{
    QFETCH(bool, showAllRows);
    QFETCH(bool, picker);
    QFETCH(QStringList, enabled);
    Company company;
    seed(company);
    // Set before the list is built, so the "VerTodos" setting decides whether it opens with the
    // two seeded rows or empty.
    showAll = showAllRows;
    QMdiArea area;
    area.show();
    auto list = thirdParties(company);
    // A tab lives in the working area; a picker is shown on its own.
    if (!picker)
        area.addSubWindow(list.get());
    list->show();
    QCOMPARE(enabledActions(*list), enabled);
    // Enter edits in a tab and selects in a picker; never both.
    QCOMPARE(list->action("DataSetEdit1")->shortcuts().isEmpty(), picker);
    QCOMPARE(list->action("ActionSeleccionar")->shortcuts().isEmpty(), !picker);
    if (!picker)
        list.release();   // the working area frees it
}

void TestQvDBFormList::endToEnd_data()
{
    parvela::testing::addBackEndRows();
}

void TestQvDBFormList::endToEnd()
{
    Company company;
    seed(company);
    QMdiArea area;
    area.show();
    // Ownership passes to the working area at once; the QPointer lets the test see when the window
    // is deleted.
    auto *list = thirdParties(company).release();
    QPointer<TestList> alive(list);
    area.addSubWindow(list);
    list->show();
    // With VerTodos false the list starts with no rows until Refrescar reads the table.
    QCOMPARE(list->browseSet()->recordCount(), 0);   // opened empty
    list->action("ActionRefrescar")->trigger();
    QCOMPARE(list->browseSet()->recordCount(), 2);

    Person person;
    person.attendTo(*list);
    // Create.
    person.names = {"Carmen"};
    list->action("DataSetInsert1")->trigger();
    // The seeded keys are 000001 and 000002, so the created row gets 000003.
    QCOMPARE(company.scalar("SELECT Nombre FROM REMITENTES WHERE ID_REMITENTES = '000003'").toString(), QStringLiteral("Carmen"));
    QCOMPARE(list->RecordForm->windowTitle(), QStringLiteral("Crear : Prueba"));
    QCOMPARE(list->browseSet()->value(list->browseSet()->currentRecord(), "ID_REMITENTES").toString(), QStringLiteral("000003"));

    // View: every editor is read-only while the window shows, and editable again afterwards.
    bool readOnlyWhileShown = false;
    person.shows = 0;
    person.names = {QString()};
    // The init-capture copies the current runner before the assignment, so the wrapper can still
    // call it instead of calling itself.
    list->RecordFormRunner = [&, runner = list->RecordFormRunner](TQvDBForm &form) {
        auto &window = static_cast<RecordWindow &>(form);
        readOnlyWhileShown = !window.EditNombre->isEnabled() && window.ButtonAceptar->isEnabled()
                             && window.EditNombre->text() == QLatin1String("Carmen");
        return runner(form);
    };
    list->action("DataSetVisualizar")->trigger();
    QVERIFY(readOnlyWhileShown);
    // Checked after the view window closed, when the editor must be enabled again.
    QVERIFY(list->window().EditNombre->isEnabled());
    person.attendTo(*list);

    // Edit, copy, delete.
    person.shows = 0;
    person.names = {"Carmen Ruiz"};
    list->action("DataSetEdit1")->trigger();
    person.shows = 0;
    person.names = {"Copia de Carmen"};
    list->action("DataSetCopy")->trigger();
    QCOMPARE(company.scalar("SELECT Nombre FROM REMITENTES WHERE ID_REMITENTES = '000004'").toString(),
             QStringLiteral("Copia de Carmen"));
    // Focusing Ana's row makes the delete remove 000001 rather than the copy just made.
    list->grid()->focusRecord(list->browseSet()->findRecord("ID_REMITENTES", "000001"));
    person.shows = 0;
    person.names = {""};
    list->action("DataSetDelete1")->trigger();
    // Four rows (the two seeded, 000003 and 000004) less the deleted 000001 leave 3.
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM REMITENTES").toInt(), 3);
    QCOMPARE(company.scalar("SELECT Nombre FROM REMITENTES WHERE ID_REMITENTES = '000003'").toString(),
             QStringLiteral("Carmen Ruiz"));
    QVERIFY(person.messages.isEmpty());

    // The grid holds what the table holds, without reading it again.
    QStringList shown;
    // The rows held by the browse set are read directly, not the table, so this checks that each
    // operation updated them in place.
    list->browseSet()->forEachRecord([&](int record) {
        shown << list->browseSet()->value(record, "ID_REMITENTES").toString() + '=' + list->browseSet()->value(record, "Nombre").toString();
    });
    shown.sort();
    QCOMPARE(shown, (QStringList{"000002=Berta", "000003=Carmen Ruiz", "000004=Copia de Carmen"}));
    list->action("ActionConsultarRegistros")->trigger();
    QCOMPARE(person.messages, QStringList{"Está visualizando 3 filas."});

    // Closing the tab stores the grid layout and frees the window.
    list->grid()->horizontalHeader()->resizeSection(2, 181);
    list->close();
    // The window is deleted later, not inside close(), so the test waits until the pointer becomes
    // null.
    QTRY_VERIFY(alive.isNull());
    QFile layout(company.folder.filePath("layout.ini"));
    QVERIFY(layout.open(QIODevice::ReadOnly));
    QVERIFY(layout.readAll().contains("[QvDBFormListPrueba.cxGrid1]"));
    auto reopened = thirdParties(company);
    reopened->show();
    // The new list, never put in a working area, reads the stored width back.
    QCOMPARE(reopened->grid()->horizontalHeader()->sectionSize(2), 181);
    reopened->reject();
}

void TestQvDBFormList::quickSearchWaitsForTheLastKey_data()
{
    parvela::testing::addBackEndRows();
}

void TestQvDBFormList::quickSearchWaitsForTheLastKey()
{
    Company company;
    seed(company);
    auto list = thirdParties(company);
    list->show();
    // Each quick search resets the browse set, so the spy counts searches.
    QSignalSpy searches(list->browseSet(), &parvela::db::BrowseSet::reset);
    QTest::keyClicks(list->findChild<QLineEdit *>("cxTextEditSearch"), "ber");
    // Straight after the three keys nothing has run yet; within two seconds exactly one search
    // runs for all of them.
    QCOMPARE(searches.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(searches.count(), 1, 2000);
    QCOMPARE(list->browseSet()->recordCount(), 1);
    QCOMPARE(list->browseSet()->value(list->browseSet()->currentRecord(), "Nombre").toString(), QStringLiteral("Berta"));
    // Waiting a further 700 ms proves no second search follows.
    QTest::qWait(700);
    QCOMPARE(searches.count(), 1);
    list->reject();
}

void TestQvDBFormList::quickSearchNeverRunsUnderAnOperation_data()
{
    parvela::testing::addBackEndRows();
}

void TestQvDBFormList::quickSearchNeverRunsUnderAnOperation()
{
    Company company;
    seed(company);
    auto list = thirdParties(company);
    list->show();
    list->action("ActionRefrescar")->trigger();
    list->grid()->focusRecord(list->browseSet()->findRecord("ID_REMITENTES", "000001"));
    Person person;
    person.names = {"Ana Ruiz"};
    person.attendTo(*list);
    QString sqlWhileEditing;
    // Runs inside the edit operation and waits longer than the search delay, so a search that
    // ignored the operation would have changed the SQL by now.
    person.beforeOk = [&](int) {
        QTest::qWait(700);   // longer than the search's delay
        sqlWhileEditing = list->browseSet()->sql();
    };
    QTest::keyClicks(list->findChild<QLineEdit *>("cxTextEditSearch"), "ber");
    list->action("DataSetEdit1")->trigger();
    // The SQL is still the master SQL, so the typed search did not run during the edit.
    QCOMPARE(sqlWhileEditing, list->MasterSql);
    QCOMPARE(company.scalar("SELECT Nombre FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString(), QStringLiteral("Ana Ruiz"));
    // The search held back runs once the operation is over.
    QTRY_COMPARE_WITH_TIMEOUT(list->browseSet()->recordCount(), 1, 2000);
    QCOMPARE(list->browseSet()->value(list->browseSet()->currentRecord(), "Nombre").toString(), QStringLiteral("Berta"));
    list->reject();
}

// The sort the person chose stays through a quick search and a refresh.
void TestQvDBFormList::sortedListSearchedAndRefreshed()
{
    Company company;
    seed(company);
    company.db().execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre) VALUES ('000003', 'Carlos')");
    showAll = true;
    auto list = thirdParties(company);
    list->show();
    // Two clicks on the Nombre header leave it sorted descending, as the next check shows.
    const int name = list->grid()->columnOf("Nombre");
    list->grid()->horizontalHeader()->sectionClicked(name);
    list->grid()->horizontalHeader()->sectionClicked(name);
    const auto names = [&list, name] {
        QStringList shown;
        for (int row = 0; row < list->grid()->model()->rowCount(); ++row)
            shown << list->grid()->model()->index(row, name).data().toString();
        return shown;
    };
    QCOMPARE(names(), (QStringList{"Carlos", "Berta", "Ana"}));
    QSignalSpy searches(list->browseSet(), &parvela::db::BrowseSet::reset);
    QTest::keyClicks(list->findChild<QLineEdit *>("cxTextEditSearch"), "a");
    QTRY_VERIFY_WITH_TIMEOUT(!searches.isEmpty(), 2000);
    // Every seeded name contains "a", so all three stay, still in descending order.
    QTRY_COMPARE_WITH_TIMEOUT(names(), (QStringList{"Carlos", "Berta", "Ana"}), 2000);   // read in the background
    list->findChild<QLineEdit *>("cxTextEditSearch")->setText("r");
    // "r" drops Ana and keeps Carlos and Berta in the chosen order.
    QTRY_COMPARE_WITH_TIMEOUT(names(), (QStringList{"Carlos", "Berta"}), 2000);
    list->action("ActionRefrescar")->trigger();
    list->browseSet()->ensureLoaded();   // the rows are read in the background
    // The refresh brings back all three names without losing the sort.
    QCOMPARE(names(), (QStringList{"Carlos", "Berta", "Ana"}));
    list->reject();
}

void TestQvDBFormList::pickerSelectsTheRow_data()
{
    parvela::testing::addBackEndRows();
}

void TestQvDBFormList::pickerSelectsTheRow()
{
    Company company;
    seed(company);
    // The picker must open with rows, so there is a row to choose.
    showAll = true;
    auto list = thirdParties(company);
    list->show();
    list->grid()->focusRecord(list->browseSet()->findRecord("ID_REMITENTES", "000002"));
    // The field name is given in lower case and still finds Nombre.
    QCOMPARE(GetGridCurrentValue(list.get(), "nombre").toString(), QStringLiteral("Berta"));
    QVERIFY(GetGridCurrentValue(list.get(), "NoSuchField").isNull());
    // A double click accepts the picker and hides it.
    list->cxGrid1DBTableView1CellDblClick();
    QCOMPARE(list->result(), int(QDialog::Accepted));
    QVERIFY(!list->isVisible());
    // The caller reads the chosen row after the picker closed.
    QCOMPARE(list->browseSet()->value(list->browseSet()->currentRecord(), "Nombre").toString(), QStringLiteral("Berta"));
}

void TestQvDBFormList::windowScriptHearsTheRecordWindow_data()
{
    parvela::testing::addBackEndRows();
}

void TestQvDBFormList::windowScriptHearsTheRecordWindow()
{
    Company company;
    writeListScript(company, "function FormShow(Arg: string): string; begin Result := 'show ' + Arg; end;\n"
                             "function FormCloseQuery(Arg: string): string; begin Result := 'close ' + Arg; end;\n"
                             "function DataChange(Arg: string): string;\n"
                             "begin Result := Arg + ClientDataSetMaster.FieldByName('Nombre').AsString; end;\n"
                             "begin end.\n");
    auto list = thirdParties(company);
    list->show();
    QStringList heard;
    // Each handler's return value is read back after the step that should call it.
    const auto lastResult = [] { return DataModuleMain->LastScriptResult.toString(); };
    list->RecordFormRunner = [&](TQvDBForm &form) {
        auto &window = static_cast<RecordWindow &>(form);
        window.show();
        heard << lastResult();
        QTest::keyClicks(window.EditNombre, "Eva");
        heard << lastResult();
        window.ButtonAceptar->click();
        heard << lastResult();
        return window.result();
    };
    list->action("DataSetInsert1")->trigger();
    // On a create the key in FormShow's argument is empty; DataChange appends the current Nombre,
    // Eva, to its argument; Aceptar calls FormCloseQuery.
    QCOMPARE(heard, (QStringList{"show Tabla=REMITENTES, Clave=", "DataSet=ClientDataSetMaster, Field=Nombre\nEva",
                                 "close Tabla=REMITENTES, Clave="}));
    list->reject();
}

// The record window's "FormShow" script never ends: the person is asked, stops it, is shown the
// script error, and the record window goes on and saves the row.
void TestQvDBFormList::scriptStoppedByThePersonLeavesTheWindowWorking()
{
    Company company;
    writeListScript(company, "function FormShow(Arg: string): string; var i: integer;\n"
                             "begin i := 0; while i < 400000000 do i := i + 1; Result := ''; end;\n"
                             "begin end.\n");
    // A 200 ms delay makes the stop question come soon after the endless loop starts; it is set to
    // 5000 again after the insert.
    SetScriptStopOfferDelay(200);
    QStringList questions;
    // The replacement records each question's text and answers Yes, which stops the script.
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &dialog) {
        questions << dialog.text();
        return int(QMessageBox::Yes);
    });
    QStringList errors;
    StartupHooks hooks;
    hooks.showException = [&](const QString &message) { errors << message; };
    // Errors shown to the person are collected instead of displayed.
    const auto answering = StartupHooksHook().replaceFor(hooks);
    auto list = thirdParties(company);
    list->show();
    list->RecordFormRunner = [&](TQvDBForm &form) {
        auto &window = static_cast<RecordWindow &>(form);
        window.show();
        QTest::keyClicks(window.EditNombre, "Eva");
        window.ButtonAceptar->click();
        return window.result();
    };
    list->action("DataSetInsert1")->trigger();
    SetScriptStopOfferDelay(5000);
    QCOMPARE(questions.size(), 1);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains("detenido"), qPrintable(errors.first()));
    // On the empty table the first key is the initial key, 000001, so the saved row proves the
    // window went on after the script stopped.
    QCOMPARE(company.scalar("SELECT Nombre FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString(), QStringLiteral("Eva"));
    list->reject();
}


void TestQvDBFormList::printActionPreviewsTheGrid_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::newRow("sqlite") << "sqlite";
}

// The print action opens the print preview of the grid's rows, modal, until it is closed.
void TestQvDBFormList::printActionPreviewsTheGrid()
{
    Company company;
    seed(company);
    showAll = true;
    auto list = thirdParties(company);
    list->show();
    QString title;
    int pages = 0;
    // The preview is modal and the trigger does not return until it closes, so a timer polling
    // every 20 ms reads its title and page count from the active modal widget and closes it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *preview = qobject_cast<parvela::ui::TQvdxfmPreviewWdxBar *>(QApplication::activeModalWidget())) {
            title = preview->windowTitle();
            pages = preview->preview()->pageCount();
            preview->close();
        }
    });
    poll.start(20);
    list->findChild<QAction *>(QStringLiteral("ActionPrintGrid"))->trigger();
    QCOMPARE(title, QStringLiteral("Vista Preliminar"));
    QVERIFY(pages > 0);
}

QTEST_MAIN(TestQvDBFormList)
#include "tst_qvdbformlist.moc"
