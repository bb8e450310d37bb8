// The journal and the periodic entries driven end to end through their real windows on the company
// schema: entries created with the look-ups and the pickers (the person's choices given), their
// keys, signs and copied columns as stored; copy, edit with the date moved, delete; the chain of new
// entries; a periodic entry made through its window and then generated; a filter of many rows run
// in slices through the list's grid, stopped by Esc and by its button, with a save meanwhile.
#include "ledgers/ListWindowFixture.h"

#include "core/SettingsAccess.h"
#include "ledgers/journal/JournalBalance.h"
#include "ledgers/journal/JournalBalanceDelegate.h"
#include "ledgers/journal/JournalKeys.h"
#include "platform/ui/NegativeAmountDelegate.h"
#include "ledgers/journal/QvDBFormDiario.h"
#include "ledgers/journal/QvDBFormListDiario.h"
#include "ledgers/periodic/QvDBFormListVencimientos.h"
#include "ledgers/periodic/QvDBFormVencimientos.h"
#include "ledgers/periodic/PeriodicEntries.h"
#include "platform/db/BrowseModel.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/SqlDates.h"
#include "platform/text/ShortDate.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateField.h"
#include "platform/ui/GridFilterProgress.h"
#include "platform/ui/GridFooter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>
#include <QSqlQuery>
#include <QTableView>

using namespace listfixture;
using parvela::ui::DateField;

class TestJournalWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void entriesThroughTheWindow_data();
    void entriesThroughTheWindow();
    void amountSign_data();
    void amountSign();
    void amountBeforeConceptIsRefused_data();
    void amountBeforeConceptIsRefused();
    void escapeClosesOnlyTheDropDown_data() { parvela::testing::addBackEndRows(); }
    void escapeClosesOnlyTheDropDown();
    void detailLongerThanItsColumnIsRefused_data() { parvela::testing::addBackEndRows(); }
    void detailLongerThanItsColumnIsRefused();
    void fullDayOpensNoWindow_data();
    void fullDayOpensNoWindow();
    void copyEditDelete_data();
    void copyEditDelete();
    void savesWhileTheListLoads_data() { parvela::testing::addBackEndRows(); }
    void savesWhileTheListLoads();
    void thirdPartyWithoutHabitualOperation_data();
    void thirdPartyWithoutHabitualOperation();
    void balanceColumn_data();
    void balanceColumn();
    void filterInSlicesThroughTheGrid_data() { parvela::testing::addBackEndRows(); }
    void filterInSlicesThroughTheGrid();
    void periodicEntryMadeAndGenerated_data();
    void periodicEntryMadeAndGenerated();
    void typedDates_data();
    void typedDates();

private:
    std::optional<parvela::system::HookOverride<SettingsSource>> m_settings;
};

namespace {

using Step = std::function<bool(TQvDBFormDiario &)>;   // fills the window; true: OK, false: Cancel

// The person at the entry window: one step per attempt to close it; a window still open after the
// steps is cancelled. Messages are noted and answered No or OK.
struct Clerk {
    QList<Step> steps;
    int shows = 0;
    QStringList messages;   // all but the question on closing a changed entry with Cancel
    int questions = 0;
    std::optional<parvela::system::HookOverride<MessageDlgAnswerer>> answers;

    void attendTo(TQvDBFormList &list)
    {
        answers.emplace(MessageDlgAnswererHook(), [this](QMessageBox &dialog) {
            if (dialog.standardButtons() & QMessageBox::No) {
                ++questions;
                return int(QMessageBox::No);
            }
            messages << dialog.text();
            return int(QMessageBox::Ok);
        });
        list.RecordFormRunner = [this](TQvDBForm &form) {
            auto &window = static_cast<TQvDBFormDiario &>(form);
            window.show();
            ++shows;
            while (window.isVisible() && !steps.isEmpty()) {
                const bool ok = steps.takeFirst()(window);
                window.findChild<QPushButton *>(ok ? "ButtonAceptar" : "ButtonCancelar")->click();
            }
            if (window.isVisible())
                window.findChild<QPushButton *>("ButtonCancelar")->click();
            return window.result();
        };
    }
};

void choose(QComboBox *lookup, const QString &key)
{
    int index = 0;
    for (int i = 1; i < lookup->count(); ++i) {
        if (lookup->itemData(i).toString() == key)
            index = i;
    }
    QVERIFY2(index > 0 || key.isEmpty(), qPrintable(key));
    lookup->setCurrentIndex(index);
    emit lookup->activated(index);
}

void typeAmount(TQvDBFormDiario &window, const QString &amount)
{
    window.findChild<QLineEdit *>("cxDBCurrencyEdit1")->selectAll();
    QTest::keyClicks(window.findChild<QLineEdit *>("cxDBCurrencyEdit1"), amount);
}

QString todayKey(int sequence)
{
    return JournalKeyPrefix(QDate::currentDate()) + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

void seedCatalogues(Company &company)
{
    auto &db = company.db();
    db.execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES ('Banco', 'Cuenta corriente')");
    db.execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES ('Caja', 'Efectivo')");
    db.execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto, Detalle) VALUES (1, '-', 'Luz', 'Factura')");
    db.execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto, Detalle) VALUES (2, '+', 'Nómina', 'Mes')");
    db.execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, Concepto) VALUES (3, 'Varios')");
    db.execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre, ID_CONCEPTOS, ID_CONCEPTOS_BASE, CONCEPTOSConcepto, "
               "CONCEPTOSDetalle, ID_CUENTAS) VALUES ('000001', 'Empresa', 2, '+', 'Nómina', 'Mensual', 'Banco')");
    db.execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre) VALUES ('000002', 'Mercado')");
}

void addEntry(Company &company, const QString &key, const QString &date, const QVariant &amount, const QString &type = "-")
{
    company.db().execute("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, ID_CONCEPTOS_BASE) VALUES (?, ?, ?, ?)",
                         {key, parvela::db::canonicalDateText(QDateTime::fromString(date, Qt::ISODate)), amount, type});
}

QVariantList row(Company &company, const QString &table, const QString &key, const QStringList &columns)
{
    QSqlQuery query = company.db().run(QStringLiteral("SELECT %1 FROM %2 WHERE ID_DIARIO = ?").arg(columns.join(','), table), {key});
    QVariantList values;
    if (!query.next())
        return values;
    for (int i = 0; i < columns.size(); ++i)
        values << query.value(i);
    return values;
}

// The company with its catalogues, the working area, and the clerk attending to every list opened
// there as a tab with all its rows shown.
struct Desk {
    Desk()
    {
        seedCatalogues(company);
        area.show();
    }
    template <class List>
    List *open()
    {
        auto *list = new List(company.context());
        area.addSubWindow(list);
        list->show();
        list->action("ActionRefrescar")->trigger();
        clerk.attendTo(*list);
        return list;
    }
    Company company;
    QMdiArea area;
    Clerk clerk;
};

// Reads the style a grid delegate gives a cell.
class AmountProbe : public NegativeAmountDelegate {
public:
    AmountProbe() : NegativeAmountDelegate(nullptr) {}
    void probe(QStyleOptionViewItem *option, const QModelIndex &index) const { initStyleOption(option, index); }
};

} // namespace

void TestJournalWindows::initTestCase()
{
    // Dates are typed and shown in the program's own form, Spanish on a system without a locale.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
}

void TestJournalWindows::init()
{
    m_settings.emplace(SettingsSourceHook(), [](const QString &column) {
        return column == QLatin1String("VerTodos") ? QVariant(true) : QVariant();
    });
}

void TestJournalWindows::cleanup()
{
    m_settings.reset();
}

void TestJournalWindows::entriesThroughTheWindow_data()
{
    parvela::testing::addBackEndRows();
}

// Two entries in one chain: a third party chosen in its look-up (its habitual operation copied, the
// amount kept positive for an income), then a concept from the picker (an expense: 25 stored as -25);
// the third showing is cancelled and ends the chain. Keys follow those stored for today.
void TestJournalWindows::entriesThroughTheWindow()
{
    Desk desk;
    Company &company = desk.company;
    for (int i = 1; i <= 15; ++i)
        addEntry(company, todayKey(i), QDate::currentDate().toString(Qt::ISODate) + "T00:00:00", 1.0);
    addEntry(company, "0908120009", "2009-08-12T00:00:00", 1.0);
    auto *list = desk.open<TQvDBFormListDiario>();
    Clerk &clerk = desk.clerk;
    bool shownAsNew = false;
    QStringList picked;
    list->entryWindow()->PickerRunner = [&](const QString &className) -> std::optional<QVariantHash> {
        picked << className;
        return QVariantHash{{"ID_CONCEPTOS", 1}, {"ID_CONCEPTOS_BASE", "-"}, {"Concepto", "Luz"}, {"Detalle", "Factura"}};
    };
    clerk.steps = {
        [&](TQvDBFormDiario &w) {
            shownAsNew = w.findChild<DateField *>("cxDBDateEdit1")->date() == QDate::currentDate()
                         && w.findChild<QRadioButton *>("RadioGasto")->isChecked()
                         && w.findChild<QCheckBox *>("cxCheckBoxContinuo")->isVisible()
                         && w.findChild<QLineEdit *>("cxDBTextEdit1")->text() == todayKey(16);
            choose(w.findChild<QComboBox *>("cxDBLookupComboBoxNombre"), "000001");
            typeAmount(w, "1200");
            return true;
        },
        [&](TQvDBFormDiario &w) {
            w.findChild<QToolButton *>("ButtonCrearConcepto")->click();
            typeAmount(w, "25");
            return true;
        },
        [&](TQvDBFormDiario &) { return false; },
    };
    list->action("DataSetInsert1")->trigger();
    QVERIFY(shownAsNew);
    QCOMPARE(clerk.shows, 3);
    QCOMPARE(clerk.questions, 1);   // the third, cancelled, asks whether to save
    QCOMPARE(picked, QStringList{"TQvDBFormListTipos"});
    QVERIFY2(clerk.messages.isEmpty(), qPrintable(clerk.messages.join('\n')));
    const QStringList columns{"Importe", "ID_REMITENTES", "REMITENTESNombre", "ID_CONCEPTOS", "ID_CONCEPTOS_BASE",
                              "CONCEPTOSConcepto", "CONCEPTOSDetalle", "ID_CUENTAS"};
    QCOMPARE(row(company, "DIARIO", todayKey(16), columns),
             (QVariantList{1200.0, "000001", "Empresa", 2, "+", "Nómina", "Mensual", "Banco"}));
    const QVariantList second = row(company, "DIARIO", todayKey(17), columns);
    QCOMPARE(second.value(0).toDouble(), -25.0);
    QCOMPARE(second.mid(3, 4), (QVariantList{1, "-", "Luz", "Factura"}));
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM DIARIO").toInt(), 18);
    QCOMPARE(list->browseSet()->recordCount(), 18);
}

void TestJournalWindows::amountSign_data()
{
    QTest::addColumn<QString>("conceptKey");   // "": none chosen (the new entry's expense)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("backEnd");
    QTest::newRow("expense turned negative") << "1" << "30" << -30.0 << QStringLiteral("sqlite");
    QTest::newRow("income turned positive") << "2" << "-30" << 30.0 << QStringLiteral("sqlite");
    QTest::newRow("expense already negative") << "1" << "-5" << -5.0 << QStringLiteral("sqlite");
    QTest::newRow("no type leaves it") << "3" << "30" << 30.0 << QStringLiteral("sqlite");
    QTest::newRow("zero either way") << "2" << "0" << 0.0 << QStringLiteral("sqlite");
    QTest::newRow("new entry is an expense") << "" << "12,5" << -12.5 << QStringLiteral("sqlite");
}

void TestJournalWindows::amountSign()
{
    QFETCH(QString, conceptKey);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    Desk desk;
    Company &company = desk.company;
    auto *list = desk.open<TQvDBFormListDiario>();
    Clerk &clerk = desk.clerk;
    clerk.steps = {[&](TQvDBFormDiario &w) {
        if (!conceptKey.isEmpty())
            choose(w.findChild<QComboBox *>("cxDBLookupComboBoxConcepto"), conceptKey);
        typeAmount(w, QLocale().decimalPoint() == "," ? typed : QString(typed).replace(',', '.'));
        emit w.findChild<QLineEdit *>("cxDBCurrencyEdit1")->editingFinished();
        return true;
    }};
    list->action("DataSetInsert1")->trigger();
    QVERIFY2(clerk.messages.isEmpty(), qPrintable(clerk.messages.join('\n')));
    QCOMPARE(company.scalar("SELECT Importe FROM DIARIO").toDouble(), stored);
}

void TestJournalWindows::amountBeforeConceptIsRefused_data()
{
    parvela::testing::addBackEndRows();
}

// The amount entered first keeps its sign when a concept of the other type is chosen after it: OK
// is refused with the untranslated message and the window stays with what was entered.
void TestJournalWindows::amountBeforeConceptIsRefused()
{
    Desk desk;
    Company &company = desk.company;
    auto *list = desk.open<TQvDBFormListDiario>();
    Clerk &clerk = desk.clerk;
    QString keptAmount;
    clerk.steps = {
        [&](TQvDBFormDiario &w) {
            typeAmount(w, "40");
            emit w.findChild<QLineEdit *>("cxDBCurrencyEdit1")->editingFinished();   // -40: an expense
            choose(w.findChild<QComboBox *>("cxDBLookupComboBoxConcepto"), "2");      // an income
            return true;
        },
        [&](TQvDBFormDiario &w) {
            keptAmount = w.findChild<QLineEdit *>("cxDBCurrencyEdit1")->text();
            return false;
        },
    };
    list->action("DataSetInsert1")->trigger();
    QCOMPARE(clerk.messages.value(0), QStringLiteral("El importe debe ser positivo para un ingreso."));
    QCOMPARE(QLocale().toDouble(keptAmount), -40.0);
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM DIARIO").toInt(), 0);
}

// Escape on an open drop-down closes the drop-down only: the entry window stays, nothing is asked
// and nothing is stored until OK.
void TestJournalWindows::escapeClosesOnlyTheDropDown()
{
    Desk desk;
    Company &company = desk.company;
    auto *list = desk.open<TQvDBFormListDiario>();
    Clerk &clerk = desk.clerk;
    bool popupShown = false;
    bool popupClosed = false;
    bool windowStayed = false;
    int questionsAfterEscape = -1;
    clerk.steps = {
        [&](TQvDBFormDiario &w) {
            auto *lookup = w.findChild<QComboBox *>("cxDBLookupComboBoxConcepto");
            w.activateWindow();
            if (!QTest::qWaitForWindowActive(&w))
                return false;
            lookup->setFocus();
            lookup->showPopup();
            popupShown = lookup->view()->isVisible();
            QTest::keyClick(lookup->view(), Qt::Key_Escape);
            popupClosed = !lookup->view()->isVisible();
            windowStayed = w.isVisible();
            questionsAfterEscape = clerk.questions;
            return false;
        },
    };
    list->action("DataSetInsert1")->trigger();
    QVERIFY(popupShown);
    QVERIFY(popupClosed);
    QVERIFY(windowStayed);
    QCOMPARE(questionsAfterEscape, 0);
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM DIARIO").toInt(), 0);
}

// A detail longer than its column is refused on both back ends with a message that names the
// field by its caption; nothing is cut and the window comes back with what was typed.
void TestJournalWindows::detailLongerThanItsColumnIsRefused()
{
    Desk desk;
    auto *list = desk.open<TQvDBFormListDiario>();
    Clerk &clerk = desk.clerk;
    const QString typed = QString(390, QLatin1Char('d'));
    QString kept;
    clerk.steps = {
        [&](TQvDBFormDiario &w) {
            choose(w.findChild<QComboBox *>("cxDBLookupComboBoxConcepto"), "1");
            typeAmount(w, "40");
            w.findChild<QLineEdit *>("cxDBTextEdit2")->selectAll();
            QTest::keyClicks(w.findChild<QLineEdit *>("cxDBTextEdit2"), typed);
            return true;
        },
        [&](TQvDBFormDiario &w) {
            kept = w.findChild<QLineEdit *>("cxDBTextEdit2")->text();
            return false;
        },
    };
    list->action("DataSetInsert1")->trigger();
    QCOMPARE(clerk.messages.value(0),
             QStringLiteral("El campo «Detalle» admite como máximo 255 caracteres y el texto escrito tiene 390."));
    QCOMPARE(kept, typed);
    QCOMPARE(desk.company.scalar("SELECT COUNT(*) FROM DIARIO").toInt(), 0);
}

void TestJournalWindows::fullDayOpensNoWindow_data()
{
    parvela::testing::addBackEndRows();
}

// A day whose 9999 numbers are taken refuses a new entry with a message; no key of the next day
// is given.
void TestJournalWindows::fullDayOpensNoWindow()
{
    Desk desk;
    addEntry(desk.company, todayKey(9999), QDate::currentDate().toString(Qt::ISODate) + "T00:00:00", 1.0);
    auto *list = desk.open<TQvDBFormListDiario>();
    list->action("DataSetInsert1")->trigger();
    QCOMPARE(desk.clerk.shows, 0);
    QCOMPARE(desk.clerk.messages.size(), 1);
    QCOMPARE(desk.company.scalar("SELECT COUNT(*) FROM DIARIO").toInt(), 1);
}

void TestJournalWindows::copyEditDelete_data()
{
    parvela::testing::addBackEndRows();
}

// A copy takes today's date and key and keeps the type; an entry whose date moves takes the next
// key of its new day; a deleted entry leaves the table.
void TestJournalWindows::copyEditDelete()
{
    Desk desk;
    Company &company = desk.company;
    addEntry(company, "2508120001", "2025-08-12T00:00:00", 500.0, "+");
    addEntry(company, "0908120009", "2009-08-12T00:00:00", -3.0);
    addEntry(company, "2508130001", "2025-08-13T00:00:00", -7.0);
    auto *list = desk.open<TQvDBFormListDiario>();
    Clerk &clerk = desk.clerk;

    list->grid()->focusRecord(list->browseSet()->findRecord("ID_DIARIO", "2508120001"));
    clerk.steps = {[](TQvDBFormDiario &) { return true; }};
    list->action("DataSetCopy")->trigger();
    QCOMPARE(row(company, "DIARIO", todayKey(1), {"Importe", "ID_CONCEPTOS_BASE"}), (QVariantList{500.0, "+"}));
    QCOMPARE(parvela::db::parseDateValue(row(company, "DIARIO", todayKey(1), {"Fecha"}).value(0)).date(),
             QDate::currentDate());

    // An edit that leaves the date keeps the key.
    list->grid()->focusRecord(list->browseSet()->findRecord("ID_DIARIO", "2508120001"));
    clerk.steps = {[](TQvDBFormDiario &w) {
        typeAmount(w, "600");
        return true;
    }};
    list->action("DataSetEdit1")->trigger();
    QCOMPARE(row(company, "DIARIO", "2508120001", {"Importe"}), QVariantList{600.0});

    list->grid()->focusRecord(list->browseSet()->findRecord("ID_DIARIO", "2508130001"));
    bool boxHidden = false;
    clerk.steps = {[&](TQvDBFormDiario &w) {
        boxHidden = !w.findChild<QCheckBox *>("cxCheckBoxContinuo")->isVisible();
        QTest::keyClicks(w.findChild<DateField *>("cxDBDateEdit1"), "12/08/2009");
        return true;
    }};
    list->action("DataSetEdit1")->trigger();
    QVERIFY(boxHidden);
    QVERIFY(row(company, "DIARIO", "2508130001", {"Importe"}).isEmpty());
    QCOMPARE(row(company, "DIARIO", "0908120010", {"Importe"}), QVariantList{-7.0});
    QCOMPARE(parvela::db::parseDateValue(row(company, "DIARIO", "0908120010", {"Fecha"}).value(0)).date(),
             QDate(2009, 8, 12));
    QCOMPARE(list->browseSet()->findRecord("ID_DIARIO", "2508130001"), -1);
    QVERIFY(list->browseSet()->findRecord("ID_DIARIO", "0908120010") >= 0);

    list->grid()->focusRecord(list->browseSet()->findRecord("ID_DIARIO", "0908120009"));
    clerk.steps = {[](TQvDBFormDiario &) { return true; }};
    list->action("DataSetDelete1")->trigger();
    QVERIFY(row(company, "DIARIO", "0908120009", {"Importe"}).isEmpty());
    QCOMPARE(company.scalar("SELECT COUNT(*) FROM DIARIO").toInt(), 3);
    QVERIFY2(clerk.messages.isEmpty(), qPrintable(clerk.messages.join('\n')));
}

// Saves made while the list still loads its rows do not wait for the load: each shows once the
// last row is in, and no entry comes out twice or as it was, not even one whose key moved ahead of
// the rows still to come.
void TestJournalWindows::savesWhileTheListLoads()
{
    Desk desk;
    Company &company = desk.company;
    company.db().beginTransaction();
    for (int i = 0; i < 20000; ++i)
        addEntry(company, QStringLiteral("25%1").arg(i, 8, 10, QLatin1Char('0')), "2025-08-12T00:00:00", -1.0);
    company.db().commit();
    auto *list = desk.open<TQvDBFormListDiario>();
    parvela::db::BrowseSet *set = list->browseSet();
    Clerk &clerk = desk.clerk;
    const auto onRow = [&](int row, const Step &step, const char *action) {
        QVERIFY(set->isLoading() && set->rowCount() > row);
        list->grid()->focusRecord(set->recordAt(row));
        clerk.steps = {step};
        list->action(action)->trigger();
        QVERIFY2(set->isLoading(), action);
    };
    const QString edited = "2500019999", moved = "2500019998", deleted = "2500019997";
    onRow(0, [](TQvDBFormDiario &w) { typeAmount(w, "600"); return true; }, "DataSetEdit1");
    onRow(1, [](TQvDBFormDiario &w) {
        QTest::keyClicks(w.findChild<DateField *>("cxDBDateEdit1"), "12/08/2009");
        return true;
    }, "DataSetEdit1");
    onRow(2, [](TQvDBFormDiario &) { return true; }, "DataSetDelete1");
    onRow(3, [](TQvDBFormDiario &) { return true; }, "DataSetCopy");
    QVERIFY2(clerk.messages.isEmpty(), qPrintable(clerk.messages.join('\n')));
    QTRY_VERIFY_WITH_TIMEOUT(!set->isLoading(), 30000);

    QStringList keys;
    for (int record : set->dataOrder())
        keys << set->value(record, "ID_DIARIO").toString();
    QCOMPARE(keys.size(), company.scalar("SELECT COUNT(*) FROM DIARIO").toInt());
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    QVERIFY(!keys.contains(moved) && !keys.contains(deleted));
    for (const QString &key : {edited, QStringLiteral("0908120001"), todayKey(1)}) {
        const int record = set->findRecord("ID_DIARIO", key);
        QVERIFY2(record >= 0, qPrintable(key));
        QCOMPARE(set->value(record, "Importe"), row(company, "DIARIO", key, {"Importe"}).value(0));
    }
    QCOMPARE(row(company, "DIARIO", edited, {"Importe"}).value(0).toDouble(), -600.0);
    QCOMPARE(set->value(set->currentRecord(), "ID_DIARIO").toString(), todayKey(1));
}

void TestJournalWindows::thirdPartyWithoutHabitualOperation_data()
{
    parvela::testing::addBackEndRows();
}

// A third party without a habitual operation empties the entry's concept, type, detail and account;
// clearing the third party afterwards empties only its code and name.
void TestJournalWindows::thirdPartyWithoutHabitualOperation()
{
    Desk desk;
    Company &company = desk.company;
    auto *list = desk.open<TQvDBFormListDiario>();
    Clerk &clerk = desk.clerk;
    QStringList filledAfterChoice;
    clerk.steps = {[&](TQvDBFormDiario &w) {
        choose(w.findChild<QComboBox *>("cxDBLookupComboBoxConcepto"), "1");
        choose(w.findChild<QComboBox *>("cxDBLookupComboBoxCuenta"), "Caja");
        choose(w.findChild<QComboBox *>("cxDBLookupComboBoxNombre"), "000002");
        for (const char *name : {"ID_CONCEPTOS", "ID_CONCEPTOS_BASE", "CONCEPTOSConcepto", "ID_CUENTAS"}) {
            if (!w.DataSourceMaster->value(name).isNull())
                filledAfterChoice << name;
        }
        choose(w.findChild<QComboBox *>("cxDBLookupComboBoxConcepto"), "1");
        choose(w.findChild<QComboBox *>("cxDBLookupComboBoxNombre"), "");
        typeAmount(w, "8");
        return true;
    }};
    list->action("DataSetInsert1")->trigger();
    QCOMPARE(filledAfterChoice, QStringList());
    const QVariantList stored = row(company, "DIARIO", todayKey(1),
                                    {"ID_REMITENTES", "ID_CONCEPTOS", "ID_CONCEPTOS_BASE", "ID_CUENTAS", "Importe"});
    QVERIFY(stored.value(0).isNull());
    QCOMPARE(stored.mid(1, 2), (QVariantList{1, "-"}));
    QVERIFY(stored.value(3).isNull());
    QCOMPARE(stored.value(4).toDouble(), -8.0);
}

void TestJournalWindows::balanceColumn_data()
{
    parvela::testing::addBackEndRows();
}

// The grid's Saldo column draws the running balance: in key order whatever the grid's order, after
// an entry saved through the window, and over the found rows only after a quick search. The
// periodic list has no such column.
void TestJournalWindows::balanceColumn()
{
    Desk desk;
    Company &company = desk.company;
    addEntry(company, "2508120001", "2025-08-12T00:00:00", 10.0, "+");
    addEntry(company, "2508120002", "2025-08-12T00:00:00", -30.0);
    addEntry(company, "2508130001", "2025-08-13T00:00:00", 5.0, "+");
    company.db().execute("UPDATE DIARIO SET CONCEPTOSConcepto = 'Luz' WHERE ID_DIARIO <> '2508120002'");
    auto *list = desk.open<TQvDBFormListDiario>();
    const int column = list->grid()->columnOf("Saldo");
    QVERIFY(column >= 0);
    QVERIFY(qobject_cast<JournalBalanceDelegate *>(list->grid()->itemDelegateForColumn(column)));
    // Negative amounts are drawn red.
    const int amountColumn = list->grid()->columnOf("Importe");
    QVERIFY(qobject_cast<NegativeAmountDelegate *>(list->grid()->itemDelegateForColumn(amountColumn)));
    auto amountColour = [&](const QString &key) {
        const int record = list->browseSet()->findRecord("ID_DIARIO", key);
        QAbstractItemModel *model = list->grid()->model();
        int row = 0;
        while (row < model->rowCount() && model->index(row, 0).data(parvela::db::BrowseModel::RecordRole).toInt() != record)
            ++row;
        QStyleOptionViewItem option;
        AmountProbe().probe(&option, model->index(row, amountColumn));
        return option.palette.color(QPalette::Text);
    };
    QCOMPARE(amountColour("2508120002"), QColor(Qt::red));
    QVERIFY(amountColour("2508120001") != QColor(Qt::red));
    auto balanceOf = [&](const QString &key) {
        return list->runningBalance()->value(list->browseSet()->findRecord("ID_DIARIO", key)).value_or(-999.0);
    };
    QCOMPARE(balanceOf("2508120001"), 10.0);
    QCOMPARE(balanceOf("2508120002"), -20.0);
    QCOMPARE(balanceOf("2508130001"), -15.0);

    Clerk &clerk = desk.clerk;
    clerk.steps = {[](TQvDBFormDiario &w) {
        choose(w.findChild<QComboBox *>("cxDBLookupComboBoxConcepto"), "1");
        typeAmount(w, "100");
        return true;
    }};
    list->action("DataSetInsert1")->trigger();
    QCOMPARE(balanceOf(todayKey(1)), -115.0);

    list->findChild<QLineEdit *>("cxTextEditSearch")->setText("Luz");
    list->TimerDelayTimer();
    QVERIFY2(clerk.messages.isEmpty(), qPrintable(clerk.messages.join('\n')));
    QCOMPARE(list->browseSet()->recordCount(), 3);
    QCOMPARE(balanceOf("2508130001"), 15.0);
    QCOMPARE(balanceOf(todayKey(1)), -85.0);

    auto *periodic = desk.open<TQvDBFormListVencimientos>();
    QCOMPARE(periodic->runningBalance(), nullptr);
    QCOMPARE(periodic->grid()->columnOf("Saldo"), -1);
}

// The grid's filter on many entries runs in slices and ends with the rows, balances and footer of
// the filter done in one go. Esc in the window stops it (the window stays, with the rows found so far and their
// balances); so does the button of the progress that shows when it takes long. A stopped filter
// says so at the foot of the rows, and from there goes on to the end of the filter done in one go,
// or is lifted. An entry saved meanwhile shows once, and the other rows keep the balances of the
// filter done in one go.
void TestJournalWindows::filterInSlicesThroughTheGrid()
{
    Desk desk;
    Company &company = desk.company;
    company.db().beginTransaction();
    for (int i = 0; i < 6000; ++i) {
        company.db().execute(
            "INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, ID_CONCEPTOS_BASE, REMITENTESNombre) VALUES (?, ?, ?, ?, ?)",
            {QStringLiteral("25%1").arg(i, 8, 10, QLatin1Char('0')), "2025-08-12 00:00:00", (i % 13 - 6) * 2.5, "-",
             i % 4 ? "Sur" : "Norte"});
    }
    company.db().commit();
    auto *list = desk.open<TQvDBFormListDiario>();
    parvela::db::BrowseSet *set = list->browseSet();
    set->ensureLoaded();
    parvela::ui::DataGrid *grid = list->grid();
    const int amount = grid->columnOf("Importe");
    const int name = grid->columnOf("REMITENTESNombre");
    grid->setColumnSummary(amount, parvela::ui::SummaryKind::Sum);
    const auto shown = [&] {
        QStringList rows{grid->summaryText(amount)};
        for (int row = 0; row < set->rowCount(); ++row) {
            const int record = set->recordAt(row);
            rows << set->value(record, "ID_DIARIO").toString() + "=" + list->runningBalance()->text(record);
        }
        return rows;
    };
    const auto filterAtOnce = [&](const QString &text) {
        set->setSliceMilliseconds(600000);
        grid->setColumnFilter(name, QString());
        grid->setColumnFilter(name, text);
        set->setSliceMilliseconds(0);
        return shown();
    };
    const auto startFilter = [&](const QString &text) {
        grid->setColumnFilter(name, QString());
        grid->setColumnFilter(name, text);
        QVERIFY(set->isFiltering());
    };
    const QStringList southInOneGo = filterAtOnce("sur");
    const QStringList inOneGo = filterAtOnce("norte");
    QCOMPARE(inOneGo.size(), 1 + 1500);
    auto *progress = grid->findChild<parvela::ui::GridFilterProgress *>();
    QVERIFY(progress && !progress->isVisible());
    const auto button = [&](const char *name) { return progress->findChild<QPushButton *>(name); };
    const auto showsStopped = [&] {
        const auto *note = progress->findChild<QLabel *>("GridFilterStoppedNote");
        // The note stays, so it has room of its own between the rows and the footer's sums.
        const QWidget *footer = grid->findChild<parvela::ui::GridFooter *>();
        const QRect rows = grid->viewport()->geometry();
        const bool ownRoom = !progress->geometry().intersects(rows) && progress->geometry().top() > rows.bottom()
                             && footer->isVisible() && !footer->geometry().intersects(progress->geometry());
        return progress->isVisible() && note->isVisible() && button("GridFilterResume")->isVisible()
               && button("GridFilterLift")->isVisible() && !button("GridFilterStop")->isVisible()
               && note->text() == "Filtro detenido: se muestran las filas halladas hasta ahora" && ownRoom;
    };

    startFilter("norte");
    while (set->isFiltering())
        QCoreApplication::processEvents();
    QCOMPARE(shown(), inOneGo);

    startFilter("sur");
    auto *search = list->findChild<QLineEdit *>("cxTextEditSearch");
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Escape);
    QVERIFY(!set->isFiltering());
    QVERIFY(list->isVisible());
    QVERIFY(set->rowCount() > 0 && set->rowCount() < 4500);
    QVERIFY(!list->runningBalance()->text(set->recordAt(0)).isEmpty());
    QVERIFY(showsStopped());
    QTest::mouseClick(button("GridFilterResume"), Qt::LeftButton);
    QVERIFY(set->isFiltering());
    QVERIFY(progress->isVisible() && button("GridFilterStop")->isVisible() && !showsStopped());
    QVERIFY(list->runningBalance()->text(set->recordAt(0)).isEmpty());
    while (set->isFiltering())
        QCoreApplication::processEvents();
    QCOMPARE(shown(), southInOneGo);
    QVERIFY(!progress->isVisible());

    startFilter("sur");
    QVERIFY(!progress->isVisible());
    QTest::qSleep(parvela::ui::GridFilterProgress::ShowAfterMs + 50);
    QCoreApplication::processEvents();
    QVERIFY(set->isFiltering());
    QVERIFY(progress->isVisible() && !showsStopped());
    QTest::mouseClick(button("GridFilterStop"), Qt::LeftButton);
    QVERIFY(!set->isFiltering());
    QVERIFY(showsStopped());
    QTest::mouseClick(button("GridFilterLift"), Qt::LeftButton);
    QVERIFY(!grid->hasColumnFilter());
    QCOMPARE(set->rowCount(), 6000);
    QVERIFY(!progress->isVisible() && !set->isFilterStopped());
    QCOMPARE(grid->findChild<parvela::ui::GridFooter *>()->geometry().top(), grid->viewport()->geometry().bottom() + 1);

    Clerk &clerk = desk.clerk;
    clerk.steps = {[](TQvDBFormDiario &w) {
        choose(w.findChild<QComboBox *>("cxDBLookupComboBoxConcepto"), "1");
        typeAmount(w, "100");
        return true;
    }};
    startFilter("norte");
    list->action("DataSetInsert1")->trigger();
    QVERIFY(set->isFiltering());
    while (set->isFiltering())
        QCoreApplication::processEvents();
    QStringList withTheSave = shown();
    const QStringList saved = withTheSave.filter(todayKey(1) + "=");
    QCOMPARE(saved.size(), 1);
    QVERIFY(saved.first() != todayKey(1) + "=");
    withTheSave.removeAll(saved.first());
    QCOMPARE(withTheSave.mid(1), inOneGo.mid(1));
}

void TestJournalWindows::periodicEntryMadeAndGenerated_data()
{
    parvela::testing::addBackEndRows();
}

// A periodic entry opens with both dates today and the list's key; OK needs a periodicity; the
// entry saved is generated as one journal entry of today, and its next date moves a month on.
void TestJournalWindows::periodicEntryMadeAndGenerated()
{
    Desk desk;
    Company &company = desk.company;
    auto *list = desk.open<TQvDBFormListVencimientos>();
    Clerk &clerk = desk.clerk;
    bool opened = false;
    clerk.steps = {
        [&](TQvDBFormDiario &w) {
            auto &periodic = static_cast<TQvDBFormVencimientos &>(w);
            opened = periodic.dxLayoutControl->shownItems().mid(0, 3)
                         == QStringList{"ItemPeriodicidad", "ItemFechaInicio", "ItemFecha"}
                     && periodic.findChild<DateField *>("cxDBDateEditInicio")->date() == QDate::currentDate()
                     && w.findChild<DateField *>("cxDBDateEdit1")->date() == QDate::currentDate()
                     && w.findChild<QLineEdit *>("cxDBTextEdit1")->text() == "000001"
                     && !w.findChild<QCheckBox *>("cxCheckBoxContinuo")->isVisible();
            QTest::keyClicks(w.findChild<DateField *>("cxDBDateEdit1"),
                             parvela::text::shortDateText(QDate::currentDate().addDays(-1), QLocale()));   // never re-keys
            choose(w.findChild<QComboBox *>("cxDBLookupComboBoxConcepto"), "1");
            typeAmount(w, "50");
            return true;
        },
        [&](TQvDBFormDiario &w) {
            choose(w.findChild<QComboBox *>("cxDBLookupComboBoxPeriodicidad"), "Mensual");
            return true;
        },
    };
    list->action("DataSetInsert1")->trigger();
    QVERIFY(opened);
    QCOMPARE(clerk.messages, QStringList{"Indique la periodicidad del apunte programado."});
    QCOMPARE(clerk.shows, 1);
    const QDate due = QDate::currentDate().addDays(-1);
    QCOMPARE(row(company, "DIARIO_PROGRAMADO", "000001", {"Periodicidad", "Importe", "ID_CONCEPTOS"}),
             (QVariantList{"Mensual", -50.0, 1}));

    const PeriodicEntriesRun run = GenerateDueEntries(company.db(), QDate::currentDate());
    QCOMPARE(run.generated, 1);
    QCOMPARE(row(company, "DIARIO", todayKey(1), {"Importe", "CONCEPTOSConcepto"}), (QVariantList{-50.0, "Luz"}));
    QCOMPARE(parvela::db::parseDateValue(row(company, "DIARIO", todayKey(1), {"Fecha"}).value(0)).date(), due);
    QCOMPARE(parvela::db::parseDateValue(row(company, "DIARIO_PROGRAMADO", "000001", {"Fecha"}).value(0)).date(),
             due.addMonths(1));
}

void TestJournalWindows::typedDates_data()
{
    QTest::addColumn<QString>("window");     // the entry's date, or the periodic entry's start date
    QTest::addColumn<int>("from");           // the caret, or the selection's start; -1: back in by Shift+Tab
    QTest::addColumn<int>("length");         // characters selected from there
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("then");       // "calendar": dropped down and its day taken; after a
                                             // refusal: "Esc", or the mended text typed over all
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QString>("backEnd");

    const QDate held(2026, 12, 12);
    for (const parvela::testing::BackEnd &backEnd : parvela::testing::backEnds()) {
        for (const QString window : {"journal", "periodic"}) {
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s, %s", qPrintable(backEnd.name), qPrintable(window), name) << window;
            };
            const QString on = backEnd.name;
            row("d/m/yy, caret at the end") << 10 << 0 << "1/3/26" << "" << QDate(2026, 3, 1) << on;
            row("d/m/yyyy, caret at the start") << 0 << 0 << "5/4/2026" << "" << QDate(2026, 4, 5) << on;
            row("ddmmyyyy, caret inside") << 4 << 0 << "01022026" << "" << QDate(2026, 2, 1) << on;
            row("ddmmyyyy, all selected") << 0 << 10 << "03042026" << "" << QDate(2026, 4, 3) << on;
            row("ddmmyy, year selected") << 6 << 4 << "030426" << "" << QDate(2026, 4, 3) << on;
            row("dd/mm/yyyy, day selected") << 0 << 2 << "15/01/2027" << "" << QDate(2027, 1, 15) << on;
            row("ddmmyyyy, back in by Shift+Tab") << -1 << 0 << "03042026" << "" << QDate(2026, 4, 3) << on;
            row("the first year there is") << 0 << 10 << "01/01/0001" << "" << QDate(1, 1, 1) << on;
            row("typed, then the calendar") << 10 << 0 << "7/1/27" << "calendar" << QDate(2027, 1, 7) << on;
            row("nothing typed") << 3 << 0 << "" << "" << held << on;
            row("no such day, Esc") << 10 << 0 << "31/02/2026" << "Esc" << held << on;
            row("no date, mended") << 2 << 0 << "hoy" << "7/1/27" << QDate(2027, 1, 7) << on;
            row("three-digit year, Esc") << 0 << 10 << "1/3/202" << "Esc" << held << on;
            row("one-digit year, mended") << 0 << 10 << "1/3/2" << "01032026" << QDate(2026, 3, 1) << on;
            row("no year, mended") << 0 << 10 << "1/3" << "1/3/26" << QDate(2026, 3, 1) << on;
            row("year 0, Esc") << 0 << 10 << "01/03/0000" << "Esc" << held << on;
        }
    }
}

namespace {

// Leaves the field with Tab and comes back into it with Shift+Tab from the field after it.
void comeBackWithShiftTab(QWidget *field)
{
    QVERIFY(QTest::qWaitForWindowActive(field->window()));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != field);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), field);
}

// Drops the calendar down from the keyboard and takes its day with Enter; the day it opened at.
QDate takeTheCalendarsDay(DateField *field)
{
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget *calendar = field->openCalendar();
    if (!calendar)
        return {};
    const QDate shown = calendar->selectedDate();
    QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Return);
    return shown;
}

} // namespace

// Whatever the caret or the selection, the typed date replaces the one shown and is stored; a text
// that is no date is refused, naming the field, and stays until Esc or a mended date.
void TestJournalWindows::typedDates()
{
    QFETCH(QString, window);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, typed);
    QFETCH(QString, then);
    QFETCH(QDate, stored);
    Desk desk;
    Company &company = desk.company;
    const bool periodic = window == QLatin1String("periodic");
    addEntry(company, "2612120001", "2026-12-12T00:00:00", -7.0);
    company.db().execute("INSERT INTO DIARIO_PROGRAMADO (ID_DIARIO, Fecha, FechaInicio, Importe, ID_CONCEPTOS_BASE, Periodicidad) "
                         "VALUES ('000001', '2026-12-12 00:00:00', '2026-12-12 00:00:00', -5, '-', 'Mensual')");
    TQvDBFormList *list = periodic ? static_cast<TQvDBFormList *>(desk.open<TQvDBFormListVencimientos>())
                                   : desk.open<TQvDBFormListDiario>();
    const char *fieldName = periodic ? "cxDBDateEditInicio" : "cxDBDateEdit1";
    const QString caption = periodic ? "Fecha de inicio" : "Fecha";
    QString keptText;
    QString shownAfterEsc;
    QDate calendarOpenedAt;
    Clerk &clerk = desk.clerk;
    clerk.steps = {
        [&](TQvDBFormDiario &w) {
            auto *field = w.findChild<DateField *>(fieldName);
            if (from < 0)
                comeBackWithShiftTab(field);
            else if (length > 0)
                field->setSelection(from, length);
            else
                field->setCursorPosition(from);
            QTest::keyClicks(field, typed);
            if (then == QLatin1String("calendar"))
                calendarOpenedAt = takeTheCalendarsDay(field);
            return true;
        },
        [&](TQvDBFormDiario &w) {   // shown again only after a refusal
            auto *field = w.findChild<DateField *>(fieldName);
            keptText = field->text();
            if (then == QLatin1String("Esc")) {
                QTest::keyClick(field, Qt::Key_Escape);
                shownAfterEsc = field->text();
                return false;
            }
            field->selectAll();
            QTest::keyClicks(field, then);
            return true;
        },
    };
    list->grid()->focusFirstRow();
    list->action("DataSetEdit1")->trigger();

    const QString sql = periodic ? "SELECT FechaInicio FROM DIARIO_PROGRAMADO" : "SELECT Fecha FROM DIARIO";
    QCOMPARE(parvela::db::parseDateValue(company.scalar(sql)).date(), stored);
    QCOMPARE(company.scalar(periodic ? "SELECT COUNT(*) FROM DIARIO_PROGRAMADO" : "SELECT COUNT(*) FROM DIARIO").toInt(), 1);
    QCOMPARE(clerk.questions, 0);
    if (then == QLatin1String("calendar"))
        QCOMPARE(calendarOpenedAt, stored);
    if (then.isEmpty() || then == QLatin1String("calendar")) {
        QVERIFY2(clerk.messages.isEmpty(), qPrintable(clerk.messages.join('\n')));
        return;
    }
    QCOMPARE(clerk.messages.size(), 1);
    QVERIFY2(clerk.messages.first().contains("«" + typed + "»") && clerk.messages.first().contains("«" + caption + "»"),
             qPrintable(clerk.messages.first()));
    QCOMPARE(keptText, typed);
    if (then == QLatin1String("Esc"))
        QCOMPARE(shownAfterEsc, QStringLiteral("12/12/2026"));
}

QTEST_MAIN(TestJournalWindows)
#include "tst_journalwindows.moc"
