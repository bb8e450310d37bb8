// The accounts, third parties and usual concepts driven through their real windows on the company
// schema, as a person would: keys of new rows, the habitual operation of a third party (its concept
// chosen from the drop-down or through a concepts picker), account names that are already taken,
// edit, copy and delete, and the colours of the concept types.
#include "ledgers/ListWindowFixture.h"

#include "shell/MainActions.h"
#include "support/EventLoops.h"
#include "support/TestMainWindow.h"

#include "ledgers/listwindow/ListPicker.h"
#include "ledgers/listwindow/Ledgers.h"
#include "ledgers/listwindow/ListWindowFactory.h"
#include "ledgers/catalogues/QvDBFormCuentas.h"
#include "ledgers/catalogues/QvDBFormListCuentas.h"
#include "ledgers/catalogues/QvDBFormListTerceros.h"
#include "ledgers/catalogues/QvDBFormListTipos.h"
#include "ledgers/catalogues/QvDBFormTerceros.h"
#include "ledgers/catalogues/QvDBFormTipos.h"
#include "platform/db/BrowseSet.h"
#include "platform/ui/DataGrid.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QSqlRecord>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>

using namespace listfixture;

// Qt Test class whose private slots are run in declaration order as test functions. Each X_data
// slot fills the table that its namesake reads with QFETCH. Those that call addBackEndRows leave
// the rows to that helper, and the others add one row per back end, tagged with the back end's
// name.
class TestCatalogues : public QObject {
    Q_OBJECT
private slots:
    void newRowKeys_data();
    void newRowKeys();
    void createsTheCatalogues_data();
    void createsTheCatalogues();
    void habitualConceptFromTheDropDown_data();
    void habitualConceptFromTheDropDown();
    void cancelledPickerCopiesNothing_data();
    void cancelledPickerCopiesNothing();
    void accountNameTakenIsRefused_data();
    void accountNameTakenIsRefused();
    void editCopyDelete_data();
    void editCopyDelete();
    void conceptTypesInTheirColours_data();
    void conceptTypesInTheirColours();
    void factoryMakesTheListWindows_data();
    void factoryMakesTheListWindows();
    void ribbonOpensTheCatalogues_data();
    void ribbonOpensTheCatalogues();
};

namespace {

// The messages the person reads; No to a question, OK to the rest.
struct Messages {
    // Texts of the message boxes shown while this object lives, in the order they appeared; tests
    // check that it is empty or holds a given count.
    QStringList seen;
    // The override holds the answerer hook for as long as this object lives and captures this. It
    // answers No whenever the box offers No, so any question is declined, and Ok otherwise.
    parvela::system::HookOverride<MessageDlgAnswerer> answers{MessageDlgAnswererHook(), [this](QMessageBox &dialog) {
        seen << dialog.text();
        return int(dialog.standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok);
    }};
};

// The person at a record window: does what the step says, then presses OK (true) or Cancel.
template <class Window>
void attend(TQvDBFormList &list, std::function<bool(Window &, int show)> step)
{
    // Shared so that every copy of the runner lambda counts on one integer: the first showing of
    // the record window gets 0, and a window the list brings back after a refusal gets 1, 2 and so
    // on.
    auto shows = std::make_shared<int>(0);
    // The list hands its record window to this runner. The runner shows the window, lets the step
    // act on it, presses the button the step chose and returns the QDialog result that click left
    // behind.
    list.RecordFormRunner = [step, shows](TQvDBForm &form) {
        // Unchecked cast: Window must be the record window class that this list actually creates.
        auto &window = static_cast<Window &>(form);
        window.show();
        const bool ok = step(window, (*shows)++);
        // The template keyword is required because findChild is called on a dependent type; the
        // buttons are found by their object names.
        window.template findChild<QPushButton *>(ok ? "ButtonAceptar" : "ButtonCancelar")->click();
        return window.result();
    };
}

// Replaces an editor's whole text by keystrokes. The text is selected first, so the first
// character typed overwrites it. For empty text, Delete removes the selection and leaves the
// editor empty.
void type(QLineEdit *editor, const QString &text)
{
    editor->selectAll();
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    for (const QChar character : text) {   // as typed, accented letters too
        // Only the text travels, with key code 0 and no release event, so letters such as 'ó'
        // arrive just as the editor would receive composed input.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(editor, &press);
    }
}

// Picks the item showing text and emits activated by hand. setCurrentIndex alone emits only
// currentIndexChanged, and the record windows react to what the person chose. Empty text finds -1,
// which clears the combo.
void choose(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    // A failing QVERIFY2 returns from choose only. The calling step goes on, but the failure is
    // already recorded.
    QVERIFY2(index >= 0 || text.isEmpty(), qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Moves the grid's focus to the record whose key field equals key, so the Edit, Copy and Delete
// actions that follow work on that row.
void focusKey(TQvDBFormList &list, const QVariant &key)
{
    list.grid()->focusRecord(list.browseSet()->findRecord(list.KeyFieldName, key));
}

// Returns the first row of the query as a list, with SQL NULL turned into an invalid QVariant so
// callers can test isNull. It returns an empty list when there is no row.
QVariantList row(Company &company, const QString &sql, const QVariantList &params = {})
{
    QSqlQuery query = company.db().run(sql, params);
    QVariantList values;
    if (query.next()) {
        for (int column = 0; column < query.record().count(); ++column)
            values << (query.isNull(column) ? QVariant() : query.value(column));
    }
    return values;
}

// Two concepts: 5 is an income ('+') and 6 an expense ('-'). With 6 as the highest key, the next
// concept made gets 7, as editCopyDelete expects.
void seedConcepts(Company &company)
{
    company.db().execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto, Detalle) "
                         "VALUES (5, '+', 'Nómina', 'Mensual')");
    company.db().execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto, Detalle) "
                         "VALUES (6, '-', 'Compra', 'Supermercado')");
}

} // namespace


// The expected key follows the highest stored key, not the last one inserted. '000040' and then
// '000007' give '000041', kept to six digits, and 6 and then 2 give 7. Empty tables give '000001'
// and '1'.
void TestCatalogues::newRowKeys_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("seed");
    QTest::addColumn<QString>("key");
    for (const parvela::testing::BackEnd &backEnd : parvela::testing::backEnds()) {
        const QByteArray tag = backEnd.name.toUtf8() + ' ';
        QTest::newRow(tag + "first third party") << backEnd.name << "TQvDBFormListTerceros" << QStringList() << "000001";
        QTest::newRow(tag + "next third party")
            << backEnd.name << "TQvDBFormListTerceros"
            << QStringList{"INSERT INTO REMITENTES (ID_REMITENTES) VALUES ('000040')",
                           "INSERT INTO REMITENTES (ID_REMITENTES) VALUES ('000007')"}
            << "000041";
        QTest::newRow(tag + "first concept") << backEnd.name << "TQvDBFormListTipos" << QStringList() << "1";
        QTest::newRow(tag + "next concept")
            << backEnd.name << "TQvDBFormListTipos"
            << QStringList{"INSERT INTO CONCEPTOS (ID_CONCEPTOS) VALUES (6)", "INSERT INTO CONCEPTOS (ID_CONCEPTOS) VALUES (2)"}
            << "7";
        // Names without digits have no successor: the person types the name.
        QTest::newRow(tag + "account") << backEnd.name << "TQvDBFormListCuentas"
                                       << QStringList{"INSERT INTO CUENTAS (ID_CUENTAS) VALUES ('Banco')"} << "";
    }
}

// Creates the list through the factory by class name and presses Insert. The runner records what
// the new record window proposes before anything is typed, then cancels.
void TestCatalogues::newRowKeys()
{
    QFETCH(QString, className);
    QFETCH(QStringList, seed);
    QFETCH(QString, key);
    Company company;
    for (const QString &statement : seed)
        company.db().execute(statement);
    std::unique_ptr<QWidget> window(CreateListWindow(className, company.context(), nullptr));
    auto *list = qobject_cast<TQvDBFormList *>(window.get());
    QVERIFY(list);
    list->show();
    Messages messages;
    QString shownKey;
    QString shownType = "none";
    QString shownName = "none";
    list->RecordFormRunner = [&](TQvDBForm &form) {
        form.show();
        // Read while the window is open, so it is the key the list put into the edit record before
        // any typing.
        shownKey = list->editRecord()->value(list->KeyFieldName).toString();
        // shownType stays "none" when the window has no such button; otherwise it is "-" if the
        // expense button is checked and "?" if not.
        if (auto *gasto = form.findChild<QRadioButton *>("cxDBRadioGroup1Gasto"))
            shownType = gasto->isChecked() ? "-" : "?";
        if (auto *name = form.findChild<QLineEdit *>("DBEditCuenta"))
            shownName = name->text();
        form.reject();
        return form.result();
    };
    // The runner is called inside trigger, so every value it captured is set by the time the next
    // line runs.
    list->action("DataSetInsert1")->trigger();
    QCOMPARE(shownKey, key);
    if (className == "TQvDBFormListTipos")   // a new concept opens as an expense
        QCOMPARE(shownType, QStringLiteral("-"));
    // For accounts the expected key is "", so the name editor must open empty: 'Banco' has no
    // digits to count on from.
    if (className == "TQvDBFormListCuentas")
        QCOMPARE(shownName, key);
    // The count equals the seeded rows, so cancelling the new row stored nothing.
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM " + list->MainTable).toInt(), seed.size());
}

void TestCatalogues::createsTheCatalogues_data()
{
    parvela::testing::addBackEndRows();
}

// Adds an account, an income concept and a third party through their real record windows and
// checks the stored rows, with no message shown along the way.
void TestCatalogues::createsTheCatalogues()
{
    Company company;
    Messages messages;

    // An account.
    TQvDBFormListCuentas accounts(company.context());
    accounts.show();
    attend<TQvDBFormCuentas>(accounts, [](TQvDBFormCuentas &window, int) {
        type(window.findChild<QLineEdit *>("DBEditCuenta"), "Banco");
        type(window.findChild<QLineEdit *>("cxDBTextEditDescripcion"), "Cuenta corriente");
        return true;
    });
    // attend must be set before the action fires, because the action calls the runner
    // synchronously.
    accounts.action("DataSetInsert1")->trigger();
    QCOMPARE(row(company, "SELECT ID_CUENTAS, Descripcion FROM CUENTAS"), (QVariantList{"Banco", "Cuenta corriente"}));
    QVERIFY(accounts.browseSet()->findRecord("ID_CUENTAS", "Banco") >= 0);

    // A concept, an income.
    TQvDBFormListTipos concepts(company.context());
    concepts.show();
    attend<TQvDBFormTipos>(concepts, [](TQvDBFormTipos &window, int) {
        // The new concept opens as an expense, so Ingreso is clicked to store '+'. The table is
        // empty, so its key is 1.
        window.findChild<QGroupBox *>("cxDBRadioGroup1")->findChild<QRadioButton *>("cxDBRadioGroup1Ingreso")->click();
        type(window.findChild<QLineEdit *>("DBEditNombre"), "Nómina");
        type(window.findChild<QLineEdit *>("cxDBTextEdit1"), "Mensual");
        return true;
    });
    concepts.action("DataSetInsert1")->trigger();
    QCOMPARE(row(company, "SELECT ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto, Detalle FROM CONCEPTOS"),
             (QVariantList{1, "+", "Nómina", "Mensual"}));

    // A third party whose habitual concept is made in a concepts picker opened from its window.
    TQvDBFormListTerceros thirdParties(company.context());
    thirdParties.show();
    QPointer<TQvDBFormList> picker;
    QWidget *pickerOwner = nullptr;
    // Holds the picker hook while picking lives. The replacement records the picker and its
    // parent, inserts a concept through the picker's own record window, and double-clicks to
    // choose that concept.
    const auto picking = PickerRunnerHook().replaceFor([&](TQvDBFormList &list) {
        picker = &list;
        pickerOwner = list.parentWidget();
        list.show();
        attend<TQvDBFormTipos>(list, [](TQvDBFormTipos &window, int) {
            type(window.findChild<QLineEdit *>("DBEditNombre"), "Compra");
            type(window.findChild<QLineEdit *>("cxDBTextEdit1"), "Supermercado");
            return true;
        });
        list.action("DataSetInsert1")->trigger();
        // After the insert the new row has the focus, so the double-click chooses it and ends the
        // picker with its result.
        list.cxGrid1DBTableView1CellDblClick();   // chooses the new, focused row
        return list.result();
    });
    // This step opens the concepts picker through its button. The picking hook above runs while
    // click() is still inside the step.
    attend<TQvDBFormTerceros>(thirdParties, [&](TQvDBFormTerceros &window, int) {
        type(window.findChild<QLineEdit *>("DBEditNombre"), "Mercado Central");
        type(window.DBEditEmail, "compras@example.org");
        choose(window.findChild<QComboBox *>("cxDBLookupComboBoxCuenta"), "Banco");
        window.findChild<QToolButton *>("cxDBLookupComboBoxNombreButton1")->click();
        // The picker was a window of its own, owned by the record window, and is gone.
        [&] { QCOMPARE(pickerOwner, static_cast<QWidget *>(&window)); }();
        // Null by the time click() returns: the picker list was already deleted.
        [&] { QVERIFY(picker.isNull()); }();
        [&] { QCOMPARE(window.findChild<QComboBox *>("cxDBLookupComboBoxNombre")->currentText(), QStringLiteral("Compra")); }();
        type(window.findChild<QLineEdit *>("cxDBTextEdit1"), "Fruta y verdura");
        return true;
    });
    thirdParties.action("DataSetInsert1")->trigger();
    // Key 000001 is the table's first. Concept 2 follows Nómina (1) and took the expense default
    // '-'. "Fruta y verdura" was typed over the detail "Supermercado" copied from the concept, so
    // the copied detail can still be edited.
    QCOMPARE(row(company, "SELECT ID_REMITENTES, Nombre, Email, ID_CONCEPTOS, ID_CONCEPTOS_BASE, CONCEPTOSConcepto, "
                          "CONCEPTOSDetalle, ID_CUENTAS FROM REMITENTES"),
             (QVariantList{"000001", "Mercado Central", "compras@example.org", 2, "-", "Compra", "Fruta y verdura", "Banco"}));
    QVERIFY(thirdParties.browseSet()->findRecord("ID_REMITENTES", "000001") >= 0);
    QVERIFY(messages.seen.isEmpty());
}

void TestCatalogues::habitualConceptFromTheDropDown_data()
{
    parvela::testing::addBackEndRows();
}

void TestCatalogues::habitualConceptFromTheDropDown()
{
    Company company;
    seedConcepts(company);
    company.db().execute("INSERT INTO CUENTAS (ID_CUENTAS) VALUES ('Caja')");
    company.db().execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre, ID_CONCEPTOS, ID_CONCEPTOS_BASE, "
                         "CONCEPTOSConcepto, CONCEPTOSDetalle, ID_CUENTAS) "
                         "VALUES ('000001', 'Empresa', 5, '+', 'Nómina', 'Mensual', 'Caja')");
    Messages messages;
    TQvDBFormListTerceros list(company.context());
    list.show();
    // Refresh so that the third party inserted by SQL is in the browse set before focusKey looks
    // for it.
    list.action("ActionRefrescar")->trigger();
    focusKey(list, "000001");
    const QString select = "SELECT ID_CONCEPTOS, ID_CONCEPTOS_BASE, CONCEPTOSConcepto, CONCEPTOSDetalle, ID_CUENTAS "
                           "FROM REMITENTES";

    // Another concept: its type, text and detail come along; the account stays.
    attend<TQvDBFormTerceros>(list, [](TQvDBFormTerceros &window, int) {
        [&] { QCOMPARE(window.findChild<QComboBox *>("cxDBLookupComboBoxNombre")->currentText(), QStringLiteral("Nómina")); }();
        choose(window.findChild<QComboBox *>("cxDBLookupComboBoxNombre"), "Compra");
        return true;
    });
    list.action("DataSetEdit1")->trigger();
    // Choosing Compra copies key 6, '-', the text and the detail "Supermercado" from CONCEPTOS,
    // while the account 'Caja' is left as it was.
    QCOMPARE(row(company, select), (QVariantList{6, "-", "Compra", "Supermercado", "Caja"}));

    // Cleared: the concept, its type, text and detail go; the account stays.
    attend<TQvDBFormTerceros>(list, [](TQvDBFormTerceros &window, int) {
        choose(window.findChild<QComboBox *>("cxDBLookupComboBoxNombre"), "");
        return true;
    });
    list.action("DataSetEdit1")->trigger();
    const QVariantList cleared = row(company, select);
    // All five columns come back: the four concept columns are NULL, and the account is still
    // 'Caja'.
    QCOMPARE(cleared.size(), 5);
    for (int column = 0; column < 4; ++column)
        QVERIFY2(cleared[column].isNull(), qPrintable(QString::number(column)));
    QCOMPARE(cleared[4].toString(), QStringLiteral("Caja"));

    // A concept text longer than a third party keeps is cut to what it holds.
    const QString longText = QString(48, QLatin1Char('x')) + QStringLiteral("áé-cortado");
    company.db().execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto) VALUES (9, '-', ?)", {longText});
    attend<TQvDBFormTerceros>(list, [&](TQvDBFormTerceros &window, int) {
        choose(window.findChild<QComboBox *>("cxDBLookupComboBoxNombre"), longText);
        return true;
    });
    list.action("DataSetEdit1")->trigger();
    QCOMPARE(row(company, "SELECT ID_CONCEPTOS, CONCEPTOSConcepto FROM REMITENTES"), (QVariantList{9, longText.left(50)}));
    QVERIFY(messages.seen.isEmpty());
}

void TestCatalogues::cancelledPickerCopiesNothing_data()
{
    parvela::testing::addBackEndRows();
}

// The picker is opened, a concept is focused, and the picker is cancelled; the record window is
// then accepted. The stored concept must stay 5, '+', 'Nómina'.
void TestCatalogues::cancelledPickerCopiesNothing()
{
    Company company;
    seedConcepts(company);
    company.db().execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre, ID_CONCEPTOS, ID_CONCEPTOS_BASE, CONCEPTOSConcepto) "
                         "VALUES ('000001', 'Empresa', 5, '+', 'Nómina')");
    Messages messages;
    TQvDBFormListTerceros list(company.context());
    list.show();
    list.action("ActionRefrescar")->trigger();
    focusKey(list, "000001");
    QPointer<TQvDBFormList> picker;
    const auto picking = PickerRunnerHook().replaceFor([&](TQvDBFormList &shown) {
        picker = &shown;
        shown.show();
        shown.action("ActionRefrescar")->trigger();
        // Concept 6 is focused so that a picker which copied the focused row on cancel would show
        // up as a change.
        focusKey(shown, 6);
        shown.reject();
        return shown.result();
    });
    attend<TQvDBFormTerceros>(list, [](TQvDBFormTerceros &window, int) {
        window.findChild<QToolButton *>("cxDBLookupComboBoxNombreButton1")->click();
        return true;
    });
    list.action("DataSetEdit1")->trigger();
    // The picker is gone after a cancel as well as after a choice.
    QVERIFY(picker.isNull());
    QCOMPARE(row(company, "SELECT ID_CONCEPTOS, ID_CONCEPTOS_BASE, CONCEPTOSConcepto FROM REMITENTES"),
             (QVariantList{5, "+", "Nómina"}));
}

void TestCatalogues::accountNameTakenIsRefused_data()
{
    QTest::addColumn<QString>("backEnd");
    // A null QString means the field is left as offered, while "" clears it. type() treats both
    // alike, so the test checks isNull before calling it.
    QTest::addColumn<QString>("typed");        // null: the name the list offers is kept
    QTest::addColumn<QString>("takenMeanwhile");
    QTest::addColumn<QString>("message");      // %1: the name
    const QString taken = "Ya existe una cuenta con el nombre %1.";
    for (const parvela::testing::BackEnd &backEnd : parvela::testing::backEnds()) {
        const QByteArray tag = backEnd.name.toUtf8() + ' ';
        QTest::newRow(tag + "same name") << backEnd.name << "Caja" << "" << taken;
        // 'CAJA' is refused against the stored 'Caja', so the check for a taken name ignores case.
        QTest::newRow(tag + "same name in other case") << backEnd.name << "CAJA" << "" << taken;
        // Another user stores the name the list offered while the window is open: it is not
        // stored as "Visa 3".
        QTest::newRow(tag + "offered name taken meanwhile") << backEnd.name << QString() << "Visa 2" << taken;
        // Fields are named by the captions of their editors.
        QTest::newRow(tag + "no name") << backEnd.name << "" << "" << "El campo «Cuenta» debe tener un valor.";
    }
}

void TestCatalogues::accountNameTakenIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, takenMeanwhile);
    QFETCH(QString, message);
    Company company;
    company.db().execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES ('Caja', 'efectivo')");
    company.db().execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES ('Visa 1', 'tarjeta')");
    // A second connection, so the row taken meanwhile comes from another session and not from the
    // list's own connection.
    std::unique_ptr<parvela::db::Database> otherUser = company.scratch.openAnother();
    Messages messages;
    TQvDBFormListCuentas list(company.context());
    list.show();
    list.action("ActionRefrescar")->trigger();
    // Recorded before the insert, to show at the end that the refused row never reached the browse
    // set.
    const int rows = list.browseSet()->recordCount();
    QString offered;
    QStringList shownAgain;
    // On the first showing the person fills the window and presses OK, and the save is refused. On
    // the second showing the window's contents are recorded and the person cancels.
    attend<TQvDBFormCuentas>(list, [&](TQvDBFormCuentas &window, int show) {
        if (show > 0) {   // the window comes back as the person left it, and the person gives up
            shownAgain = QStringList{window.findChild<QLineEdit *>("DBEditCuenta")->text(),
                                     window.findChild<QLineEdit *>("cxDBTextEditDescripcion")->text()};
            return false;
        }
        offered = window.findChild<QLineEdit *>("DBEditCuenta")->text();
        if (!typed.isNull())
            type(window.findChild<QLineEdit *>("DBEditCuenta"), typed);
        type(window.findChild<QLineEdit *>("cxDBTextEditDescripcion"), "nueva");
        if (!takenMeanwhile.isEmpty())
            otherUser->execute("INSERT INTO CUENTAS (ID_CUENTAS) VALUES (?)", {takenMeanwhile});
        return true;
    });
    list.action("DataSetInsert1")->trigger();
    // The name expected in the message and in the returned window: what was typed or, when nothing
    // was typed, what was offered.
    const QString name = typed.isNull() ? offered : typed;
    QCOMPARE(offered, QStringLiteral("Visa 2"));
    QCOMPARE(messages.seen.size(), 2);   // the refusal, then the question as the window is cancelled
    // Only the taken-name template has %1; the no-name message is compared as written.
    QCOMPARE(messages.seen.first(), message.contains("%1") ? message.arg(name) : message);
    QCOMPARE(shownAgain, (QStringList{name, "nueva"}));
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM CUENTAS WHERE Descripcion = 'nueva'").toInt(), 0);
    // Three rows only when the other user stored 'Visa 2'; the refused row adds none.
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM CUENTAS").toInt(), takenMeanwhile.isEmpty() ? 2 : 3);
    QCOMPARE(company.scalar("SELECT Descripcion FROM CUENTAS WHERE ID_CUENTAS = 'Caja'").toString(), QStringLiteral("efectivo"));
    QCOMPARE(list.browseSet()->recordCount(), rows);
    // The refusal and the cancel leave no transaction open on the list's connection.
    QVERIFY(!list.Connection().inTransaction());
}

void TestCatalogues::editCopyDelete_data()
{
    parvela::testing::addBackEndRows();
}

void TestCatalogues::editCopyDelete()
{
    Company company;
    seedConcepts(company);
    // The doubled quote stores the single apostrophe of "Caixa d'Estalvis".
    company.db().execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES ('Caixa d''Estalvis', 'ahorro')");
    company.db().execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre) VALUES ('000001', 'Ana')");
    company.db().execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre) VALUES ('000002', 'Berta')");
    Messages messages;

    // Edit an account, renaming it.
    TQvDBFormListCuentas accounts(company.context());
    accounts.show();
    accounts.action("ActionRefrescar")->trigger();
    focusKey(accounts, "Caixa d'Estalvis");
    attend<TQvDBFormCuentas>(accounts, [](TQvDBFormCuentas &window, int) {
        [&] { QCOMPARE(window.findChild<QLineEdit *>("DBEditCuenta")->text(), QStringLiteral("Caixa d'Estalvis")); }();
        type(window.findChild<QLineEdit *>("DBEditCuenta"), "Caixa");
        type(window.findChild<QLineEdit *>("cxDBTextEditDescripcion"), "libreta");
        return true;
    });
    accounts.action("DataSetEdit1")->trigger();
    // Only one account exists, so the single row shows that the rename changed the key and the
    // description of that same record.
    QCOMPARE(row(company, "SELECT ID_CUENTAS, Descripcion FROM CUENTAS"), (QVariantList{"Caixa", "libreta"}));
    QVERIFY(accounts.browseSet()->findRecord("ID_CUENTAS", "Caixa") >= 0);

    // Copy it: the person names the copy.
    attend<TQvDBFormCuentas>(accounts, [](TQvDBFormCuentas &window, int) {
        [&] { QCOMPARE(window.findChild<QLineEdit *>("DBEditCuenta")->text(), QString()); }();
        type(window.findChild<QLineEdit *>("DBEditCuenta"), "Ahorro");
        return true;
    });
    accounts.action("DataSetCopy")->trigger();
    QCOMPARE(row(company, "SELECT ID_CUENTAS, Descripcion FROM CUENTAS WHERE ID_CUENTAS = 'Ahorro'"),
             (QVariantList{"Ahorro", "libreta"}));
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM CUENTAS").toInt(), 2);

    // Copy an income concept: a new key, and it opens as an expense.
    TQvDBFormListTipos concepts(company.context());
    concepts.show();
    concepts.action("ActionRefrescar")->trigger();
    focusKey(concepts, 5);
    attend<TQvDBFormTipos>(concepts, [](TQvDBFormTipos &window, int) {
        [&] { QCOMPARE(window.findChild<QLineEdit *>("DBEditNombre")->text(), QStringLiteral("Nómina")); }();
        type(window.findChild<QLineEdit *>("DBEditNombre"), "Paga extra");
        return true;
    });
    // The copy of income concept 5 gets key 7 (highest 6, plus 1), is reset to '-' and keeps the
    // detail 'Mensual'. The original stays '+'.
    concepts.action("DataSetCopy")->trigger();
    QCOMPARE(row(company, "SELECT ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto, Detalle FROM CONCEPTOS WHERE ID_CONCEPTOS = 7"),
             (QVariantList{7, "-", "Paga extra", "Mensual"}));
    QCOMPARE(row(company, "SELECT ID_CONCEPTOS_BASE, Concepto FROM CONCEPTOS WHERE ID_CONCEPTOS = 5"),
             (QVariantList{"+", "Nómina"}));

    // Delete a third party: the window shows it read-only.
    TQvDBFormListTerceros thirdParties(company.context());
    thirdParties.show();
    thirdParties.action("ActionRefrescar")->trigger();
    focusKey(thirdParties, "000002");
    // Delete shows the record read-only, with its editors and the picker button disabled, and OK
    // confirms the deletion.
    attend<TQvDBFormTerceros>(thirdParties, [](TQvDBFormTerceros &window, int) {
        [&] { QVERIFY(!window.findChild<QLineEdit *>("DBEditNombre")->isEnabled()); }();
        [&] { QVERIFY(!window.findChild<QToolButton *>("cxDBLookupComboBoxNombreButton1")->isEnabled()); }();
        return true;
    });
    thirdParties.action("DataSetDelete1")->trigger();
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM REMITENTES").toInt(), 1);
    QCOMPARE(thirdParties.browseSet()->findRecord("ID_REMITENTES", "000002"), -1);
    // After the delete the shared record window has its editors enabled again, so a later insert
    // or edit through RecordForm can be typed into.
    QVERIFY(thirdParties.RecordForm->findChild<QLineEdit *>("DBEditNombre")->isEnabled());
    QVERIFY(messages.seen.isEmpty());
}

void TestCatalogues::conceptTypesInTheirColours_data()
{
    parvela::testing::addBackEndRows();
}

// The concept type column shows '-' as "Gasto" in red (255, 0, 0) and '+' as "Ingreso" in green
// (0, 128, 0). Any other value is shown as stored, in the grid's text colour.
void TestCatalogues::conceptTypesInTheirColours()
{
    Company company;
    company.db().execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto) VALUES (1, '-', 'Luz')");
    company.db().execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto) VALUES (2, '+', 'Nómina')");
    company.db().execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto) VALUES (3, '?', 'Otro')");
    TQvDBFormListTipos list(company.context());
    list.show();
    list.action("ActionRefrescar")->trigger();
    const int column = list.grid()->columnOf("ID_CONCEPTOS_BASE");
    auto *delegate = qobject_cast<ConceptTypeDelegate *>(list.grid()->itemDelegateForColumn(column));
    QVERIFY(delegate);
    const QColor plain = list.grid()->palette().color(QPalette::Text);
    const QList<std::tuple<int, QString, QColor>> expected = {
        {1, "Gasto", QColor(255, 0, 0)}, {2, "Ingreso", QColor(0, 128, 0)}, {3, "?", plain}};
    for (const auto &[key, text, colour] : expected) {
        const int record = list.browseSet()->findRecord("ID_CONCEPTOS", key);
        // viewRowOf maps the browse set's record to the row the grid shows, since the two orders
        // need not match.
        const QModelIndex index = list.grid()->model()->index(list.browseSet()->viewRowOf(record), column);
        QStyleOptionViewItem option;
        // The grid's palette is set first, so a type that the delegate leaves uncoloured compares
        // equal to plain.
        option.palette = list.grid()->palette();
        delegate->initStyleOption(&option, index);
        QCOMPARE(option.text, text);
        QCOMPARE(option.palette.color(QPalette::Text), colour);
    }
}

void TestCatalogues::factoryMakesTheListWindows_data()
{
    parvela::testing::addBackEndRows();
}

void TestCatalogues::factoryMakesTheListWindows()
{
    Company company;
    // Every ledger's list is made from its description, its record window on the same table.
    for (const LedgerDescription &ledger : LedgerDescriptions()) {
        std::unique_ptr<QWidget> window(CreateListWindow(ledger.className, company.context(), nullptr));
        auto *list = qobject_cast<TQvDBFormList *>(window.get());
        QVERIFY2(list, qPrintable(ledger.className));
        QCOMPARE(list->metaObject()->className(), ledger.className);
        QCOMPARE(list->objectName(), ledger.objectName);
        QCOMPARE(list->MainTable, ledger.table);
        QCOMPARE(list->RecordForm->MainTable, ledger.table);
        QCOMPARE(list->openerActionName(), ledger.actionName);
    }
    // An unknown class name yields nullptr, even with an empty WindowContext.
    QCOMPARE(CreateListWindow("TQvDBFormListNinguna", WindowContext(), nullptr), nullptr);
}

void TestCatalogues::ribbonOpensTheCatalogues_data()
{
    parvela::testing::addBackEndRows();
}

// Each ribbon action opens its list as a subwindow of the host with its caption. Closing one of
// them deletes it.
void TestCatalogues::ribbonOpensTheCatalogues()
{
    Company company;
    parvela::testing::TestMainWindow host(company.folder.path());
    MainActions actions(host);
    host.window()->show();
    const QList<QPair<QString, QString>> lists = {{"ActionListCuentas", "Cuentas"},
                                                  {"ActionListTerceros", "Comercios, proveedores y otros remitentes"},
                                                  {"ActionListTipos", "Conceptos habituales"}};
    for (const auto &[actionName, caption] : lists) {
        actions.action(actionName)->trigger();
        auto *list = qobject_cast<TQvDBFormList *>(actions.listWindow(actionName));
        QVERIFY2(list, qPrintable(actionName));
        QCOMPARE(list->openerActionName(), actionName);
        QCOMPARE(list->windowTitle(), caption);
        QVERIFY(!list->IsPicker());
    }
    // Three actions, three subwindows: each trigger added a window of its own.
    QCOMPARE(host.mdiArea()->subWindowList().size(), 3);
    // Closing a list frees it.
    QPointer<QWidget> accounts = actions.listWindow("ActionListCuentas");
    accounts->close();
    // Polls while processing events until the list has been deleted, since that happens after
    // close() has returned.
    QTRY_VERIFY(accounts.isNull());
    parvela::testing::runUntilIdle();
}

// The test class is declared in this .cpp, so its moc output is included below, and QTEST_MAIN
// supplies the main that runs it.
QTEST_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
