// Editors bound to the fields of a record set, both ways, with nulls.
#include "platform/db/FieldBinder.h"
#include "platform/db/RecordSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace parvela::db;

class TestFieldBinder : public QObject {
    Q_OBJECT
private slots:
    void editorsFollowTheRowAndWriteBack();
    void foreignEditorsAndFieldsAreRefused();
    void refusedValueIsSaid();
    void typedAmountsAreNeverDropped_data();
    void typedAmountsAreNeverDropped();
    void keysAreComparedAsTheDatabaseDoes_data();
    void keysAreComparedAsTheDatabaseDoes();
    void lookupShowsAndWritesKeys();
    void choicesShowAndWriteValues();
    void moneyShowsInOneForm_data();
    void moneyShowsInOneForm();
};

namespace {

// The row's original is set equal to its values, so it starts unchanged.
void setOneRow(RecordSet &set, const QVariantList &values)
{
    std::vector<RecordSet::Record> rows(1);
    rows[0].values = values;
    rows[0].original = values;
    set.setRecords(rows);
}

} // namespace

void TestFieldBinder::editorsFollowTheRowAndWriteBack()
{
    RecordSet set({{"Nombre", FieldKind::Text, 20},
                   {"Importe", FieldKind::Money},
                   {"Activo", FieldKind::Boolean},
                   {"Fecha", FieldKind::DateTime},
                   {"Notas", FieldKind::Memo},
                   {"Tipo", FieldKind::Text, 1},
                   {"Cantidad", FieldKind::Float}});
    std::vector<RecordSet::Record> rows(2);
    rows[0].values = {"Ana", 12.5, true, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), "nota", "+", 3.0};
    // Each value of this row is a null that still carries its field's type.
    rows[1].values = {QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::Double)),
                      QVariant(QMetaType(QMetaType::Bool)), QVariant(QMetaType(QMetaType::QDateTime)),
                      QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::QString)),
                      QVariant(QMetaType(QMetaType::Double))};
    // Original equal to the values, so both rows start unchanged.
    for (auto &row : rows)
        row.original = row.values;
    set.setRecords(rows);

    QLineEdit name, amount;
    QCheckBox active;
    QDateEdit date;
    QPlainTextEdit notes;
    QComboBox kind;
    kind.addItems({"+", "-"});
    QDoubleSpinBox quantity;
    // With a blank special value text, the spin box's minimum shows as empty, which is how a null
    // is shown (see the check on quantity below).
    quantity.setSpecialValueText(" ");
    FieldBinder binder(set);
    // The lower-case "nombre" binds to the field Nombre: field names are matched without regard to
    // case.
    QVERIFY(binder.bind(&name, "nombre"));
    QVERIFY(binder.bind(&amount, "Importe"));
    QVERIFY(binder.bind(&active, "Activo"));
    QVERIFY(binder.bind(&date, "Fecha"));
    QVERIFY(binder.bind(&notes, "Notas"));
    QVERIFY(binder.bind(&kind, "Tipo"));
    QVERIFY(binder.bind(&quantity, "Cantidad"));
    QCOMPARE(name.text(), QStringLiteral("Ana"));
    // The amount is shown in the default locale's number form, so it is parsed back with that
    // locale.
    QCOMPARE(QLocale().toDouble(amount.text()), 12.5);
    QVERIFY(active.isChecked());
    QCOMPARE(date.date(), QDate(2024, 2, 29));
    QCOMPARE(notes.toPlainText(), QStringLiteral("nota"));
    QCOMPARE(kind.currentText(), QStringLiteral("+"));
    QCOMPARE(quantity.value(), 3.0);

    // A row of nulls shows as empty editors.
    set.moveTo(1);
    QVERIFY(name.text().isEmpty());
    QVERIFY(amount.text().isEmpty());
    QVERIFY(!active.isChecked());
    // A null date shows as the editor's minimum date; setting the minimum later writes null, so
    // the minimum stands for null both ways.
    QCOMPARE(date.date(), date.minimumDate());
    // Neither item matches a null, so none is selected.
    QCOMPARE(kind.currentIndex(), -1);
    QCOMPARE(quantity.value(), quantity.minimum());
    QCOMPARE(set.state(), RecordState::Browse);   // showing writes nothing

    // What the user enters goes into the row, which goes into edit.
    QSignalSpy changes(&set, &RecordSet::fieldChanged);
    name.setFocus();
    QTest::keyClicks(&name, "Luis");
    // The first keystroke puts the set into Edit by itself; no explicit edit call is made.
    QCOMPARE(set.state(), RecordState::Edit);
    QCOMPARE(set.value("Nombre").toString(), QStringLiteral("Luis"));
    amount.clear();
    // The amount is typed in the locale's own form, e.g. "7,25" under a comma locale.
    QTest::keyClicks(&amount, QLocale().toString(7.25));
    QCOMPARE(set.value("Importe").toDouble(), 7.25);
    active.click();
    QCOMPARE(set.value("Activo").toBool(), true);
    // A date set by code goes through to the row, like a user's edit, with the time at midnight.
    date.setDate(QDate(2025, 1, 31));
    QCOMPARE(set.value("Fecha").toDateTime(), QDateTime(QDate(2025, 1, 31), QTime(0, 0)));
    kind.setCurrentIndex(1);
    QCOMPARE(set.value("Tipo").toString(), QStringLiteral("-"));
    quantity.setValue(2.5);
    QCOMPARE(set.value("Cantidad").toDouble(), 2.5);
    // At least one signal per edited field; typing "Luis" key by key may add more.
    QVERIFY(changes.size() >= 6);

    // Clearing an editor writes null.
    name.selectAll();
    // An editor emptied by the user writes null, not an empty string.
    QTest::keyClick(&name, Qt::Key_Backspace);
    QVERIFY(set.isNull("Nombre"));
    date.setDate(date.minimumDate());
    QVERIFY(set.isNull("Fecha"));

    // A value set by code shows in its editor.
    set.setValue("Notas", "desde el código");
    QCOMPARE(notes.toPlainText(), QStringLiteral("desde el código"));
    // Cancel puts the row back to its nulls, and the bound editors follow it.
    set.cancel();
    QVERIFY(name.text().isEmpty());
    QVERIFY(set.isNull("Importe"));
}

void TestFieldBinder::foreignEditorsAndFieldsAreRefused()
{
    RecordSet set({{"A", FieldKind::Text, 5}});
    set.openEmpty();
    FieldBinder binder(set);
    QLineEdit edit;
    QWidget plain;
    // A field the set does not have is refused.
    QVERIFY(!binder.bind(&edit, "Missing"));
    // A plain QWidget is no editor the binder supports, so it is refused.
    QVERIFY(!binder.bind(&plain, "A"));
    {
        QLineEdit gone;
        // The editor is destroyed at the end of this block, while still bound.
        QVERIFY(binder.bind(&gone, "A"));
    }
    set.insert();
    // This write must not reach the destroyed editor; the test would crash if it did.
    set.setValue("A", "x");   // the destroyed editor is no longer served
    QCOMPARE(set.value("A").toString(), QStringLiteral("x"));
}

// A value the row refuses (a check on the field throws) goes back to the field's own, and the
// reason is said instead of the typed text vanishing without a word.
void TestFieldBinder::refusedValueIsSaid()
{
    RecordSet set({{"A", FieldKind::Text, 20}});
    setOneRow(set, {"antes"});
    FieldBinder binder(set);
    QLineEdit edit;
    QVERIFY(binder.bind(&edit, "A"));
    // The check cancels the row and then throws from inside the change signal, which the binder
    // must catch instead of letting it out of the key event.
    connect(&set, &RecordSet::fieldChanged, &set, [&set](const QString &) {
        set.cancel();
        throw DbError(DbErrorKind::Other, "No se admite ese valor.");
    });
    QSignalSpy refused(&binder, &FieldBinder::refused);
    edit.setFocus();
    QTest::keyClicks(&edit, "x");
    QCOMPARE(refused.size(), 1);
    // Argument 1 of refused is the field name and argument 2 the reason.
    QCOMPARE(refused.first().at(1).toString(), QStringLiteral("A"));
    QCOMPARE(refused.first().at(2).toString(), QStringLiteral("No se admite ese valor."));
    // After the refusal the editor shows the field's value again.
    QCOMPARE(edit.text(), QStringLiteral("antes"));
}

void TestFieldBinder::typedAmountsAreNeverDropped_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    // A null that keeps the Double type, as the row starts with.
    const QVariant null(QMetaType(QMetaType::Double));
    // Even under C, a comma is taken as the decimal mark.
    QTest::newRow("C, comma") << "C" << "12,5" << QVariant(12.5);
    QTest::newRow("C, point") << "C" << "7.25" << QVariant(7.25);
    QTest::newRow("es, comma") << "es_ES" << "12,5" << QVariant(12.5);
    QTest::newRow("es, point") << "es_ES" << "7.25" << QVariant(7.25);
    // Under es_ES, points are grouping, so 1.234,5 is 1234.5.
    QTest::newRow("es, grouped") << "es_ES" << "1.234,5" << QVariant(1234.5);
    QTest::newRow("es, negative") << "es_ES" << "-3" << QVariant(-3.0);
    // The letters are refused as they are typed, so only "12" reaches the row.
    QTest::newRow("letters refused") << "es_ES" << "12abc" << QVariant(12.0);
    // Typing nothing leaves the typed null as it was.
    QTest::newRow("emptied") << "es_ES" << "" << null;
}

void TestFieldBinder::typedAmountsAreNeverDropped()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    const QLocale previous;
    // The default locale is changed for this row of data and restored at the end.
    QLocale::setDefault(QLocale(locale));
    RecordSet set({{"Importe", FieldKind::Money}});
    std::vector<RecordSet::Record> rows(1);
    rows[0].values = {QVariant(QMetaType(QMetaType::Double))};
    rows[0].original = rows[0].values;
    set.setRecords(rows);
    QLineEdit amount;
    FieldBinder binder(set);
    QVERIFY(binder.bind(&amount, "Importe"));
    QTest::keyClicks(&amount, typed);   // a person's keys: the editor refuses what can make no number
    QCOMPARE(set.value("Importe"), stored);
    QLocale::setDefault(previous);
}


void TestFieldBinder::keysAreComparedAsTheDatabaseDoes_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("same");
    // Text keys match without regard to case.
    QTest::newRow("text ignores case") << QVariant("Caja") << QVariant("CAJA") << int(FieldKind::Text) << true;
    QTest::newRow("text differs") << QVariant("Caja") << QVariant("Cajas") << int(FieldKind::Text) << false;
    // A text and a number of the same value are the same key for an Integer field.
    QTest::newRow("number by value") << QVariant("2") << QVariant(2.0) << int(FieldKind::Integer) << true;
    // An empty or null key matches nothing, not even itself.
    QTest::newRow("empty is no key") << QVariant("") << QVariant("") << int(FieldKind::Text) << false;
    QTest::newRow("null is no key") << QVariant() << QVariant() << int(FieldKind::Integer) << false;
}

void TestFieldBinder::keysAreComparedAsTheDatabaseDoes()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(int, kind);
    QFETCH(bool, same);
    QCOMPARE(FieldBinder::sameKey(a, b, FieldKind(kind)), same);
}

void TestFieldBinder::lookupShowsAndWritesKeys()
{
    RecordSet set({{"Cuenta", FieldKind::Text, 20}});
    setOneRow(set, {"caja"});
    // The two rows are keyed by ID_CUENTAS in mixed case.
    QList<QVariantHash> accounts = {{{"ID_CUENTAS", "Banco"}, {"Descripcion", "Cuenta corriente"}},
                                    {{"ID_CUENTAS", "Caja"}, {"Descripcion", "Efectivo"}}};
    QComboBox combo;
    FieldBinder binder(set);
    // The key column is given in lower case and still found.
    QVERIFY(binder.bindLookup(&combo, "Cuenta", {[&] { return accounts; }, "id_cuentas", "Descripcion"}));
    // A second lookup on a combo that already has one is refused, though this one names the key
    // column in its exact case.
    QVERIFY(!binder.bindLookup(&combo, "Cuenta", {[&] { return accounts; }, "ID_CUENTAS", "Descripcion"}));
    binder.reloadLookup(&combo);
    // The two rows plus the empty line at index 0.
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.currentText(), QStringLiteral("Efectivo"));   // the stored key in another case
    QCOMPARE(binder.lookupRow(&combo).value("Descripcion").toString(), QStringLiteral("Efectivo"));

    QSignalSpy edited(&binder, &FieldBinder::edited);
    // setCurrentIndex does not emit activated, so the test emits it to stand for the user's
    // choice; index 1 is Banco.
    combo.setCurrentIndex(1);
    emit combo.activated(1);
    QCOMPARE(set.value("Cuenta").toString(), QStringLiteral("Banco"));
    // Only the user's choice emits edited, once.
    QCOMPARE(edited.size(), 1);
    combo.setCurrentIndex(0);
    emit combo.activated(0);   // the empty line
    // The empty line writes null, and then no row is current.
    QVERIFY(set.value("Cuenta").isNull());
    QVERIFY(binder.lookupRow(&combo).isEmpty());

    // A row added elsewhere shows after a reload; a key no row has shows the empty line.
    accounts.append({{"ID_CUENTAS", "Tarjeta"}, {"Descripcion", "Crédito"}});
    // The key is written in a case the new row does not have; after the reload it is still found.
    set.setValue("Cuenta", "TARJETA");
    binder.reloadLookup(&combo);
    QCOMPARE(combo.currentText(), QStringLiteral("Crédito"));
    set.setValue("Cuenta", "Hucha");
    // A key with no row shows the empty line at index 0.
    QCOMPARE(combo.currentIndex(), 0);
}

void TestFieldBinder::choicesShowAndWriteValues()
{
    RecordSet set({{"Tipo", FieldKind::Text, 1}});
    setOneRow(set, {"+"});
    QWidget group;
    auto *expense = new QRadioButton(&group);
    auto *income = new QRadioButton(&group);
    FieldBinder binder(set);
    // Each button is paired with the value it writes.
    QVERIFY(binder.bindChoices(&group, {{expense, "-"}, {income, "+"}}, "Tipo"));
    // The row's "+" checks the button paired with "+".
    QVERIFY(income->isChecked());
    expense->click();
    QCOMPARE(set.value("Tipo").toString(), QStringLiteral("-"));
    // Only the checked choice's button stays checked.
    QVERIFY(!income->isChecked());
    set.setValue("Tipo", "x");   // a value no choice stands for checks none
    QVERIFY(!expense->isChecked() && !income->isChecked());
}

void TestFieldBinder::moneyShowsInOneForm_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("shown");
    // Under es_ES the decimal mark is a comma and points group thousands.
    QTest::newRow("cents") << -25.5 << "-25,50";
    QTest::newRow("grouped") << -10000.0 << "-10.000,00";
    // 0.125 shows rounded to two places as 0,13.
    QTest::newRow("rounded to the places") << 0.125 << "0,13";
}

// An amount shows with the settings' money decimals, whatever its value, and reads back as it was.
void TestFieldBinder::moneyShowsInOneForm()
{
    QFETCH(double, amount);
    QFETCH(QString, shown);
    const QLocale previous;
    QLocale::setDefault(QLocale(QStringLiteral("es_ES")));
    // The field is a Float, not Money; setDecimals still gives it the money form.
    RecordSet set({{"Importe", FieldKind::Float}});
    std::vector<RecordSet::Record> rows(1);
    rows[0].values = {amount};
    rows[0].original = rows[0].values;
    set.setRecords(rows);
    QLineEdit editor;
    FieldBinder binder(set);
    QVERIFY(binder.bind(&editor, "Importe"));
    // Setting the decimals after binding redraws the value already shown.
    binder.setDecimals(&editor, 2);
    QCOMPARE(editor.text(), shown);
    editor.selectAll();
    QTest::keyClicks(&editor, shown);
    // Retyping the shown text stores its parsed value: for 0,13 that is 0.13, not the 0.125 first
    // stored.
    QCOMPARE(set.value("Importe").toDouble(), QLocale().toDouble(shown));
    QLocale::setDefault(previous);
}

// A full application is needed here, since the tests use widgets.
QTEST_MAIN(TestFieldBinder)
#include "tst_fieldbinder.moc"
