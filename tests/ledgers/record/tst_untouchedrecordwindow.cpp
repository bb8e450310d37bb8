// A record window opened to modify a row and left with Esc or OK without touching anything closes
// without a question and leaves the stored row exactly as it was: for every ledger, on its first
// opening and on a later one, on SQLite and MariaDB. A journal entry moved to another day and back
// keeps the key it was stored with.
#include "ledgers/ListWindowFixture.h"

#include "ledgers/listwindow/ListWindowFactory.h"
#include "platform/db/BrowseSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateField.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace listfixture;
using parvela::ui::DateField;

class TestUntouchedRecordWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void untouchedWindowLeavesTheRow_data();
    void untouchedWindowLeavesTheRow();
    void entryPutBackOnItsDayKeepsItsKey_data() { parvela::testing::addBackEndRows(); }
    void entryPutBackOnItsDayKeepsItsKey();
};

namespace {

struct LedgerRow {
    QString listClass;
    QString table;
    QString keyField;
    QString key;
};

// One filled row per ledger, every column the record windows show holding a value.
const QList<LedgerRow> &ledgerRows()
{
    static const QList<LedgerRow> rows = {
        {"TQvDBFormListDiario", "DIARIO", "ID_DIARIO", "2612010001"},
        {"TQvDBFormListVencimientos", "DIARIO_PROGRAMADO", "ID_DIARIO", "2612010001"},
        {"TQvDBFormListCuentas", "CUENTAS", "ID_CUENTAS", "Banco"},
        {"TQvDBFormListTerceros", "REMITENTES", "ID_REMITENTES", "000001"},
        {"TQvDBFormListTipos", "CONCEPTOS", "ID_CONCEPTOS", "1"},
    };
    return rows;
}

void seed(Company &company)
{
    auto &db = company.db();
    db.execute("INSERT INTO CUENTAS (ID_CUENTAS, Descripcion) VALUES ('Banco', 'Cuenta corriente')");
    db.execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto, Detalle) VALUES (1, '-', 'Luz', 'Factura')");
    db.execute("INSERT INTO REMITENTES (ID_REMITENTES, Nombre, Direccion, Ciudad, ID_CONCEPTOS, ID_CONCEPTOS_BASE, "
               "CONCEPTOSConcepto, CONCEPTOSDetalle, ID_CUENTAS) "
               "VALUES ('000001', 'Eléctrica', 'Calle 1', 'Lugo', 1, '-', 'Luz', 'Factura', 'Banco')");
    const QString journalColumns = "ID_DIARIO, Fecha, Importe, ID_REMITENTES, REMITENTESNombre, ID_CONCEPTOS, "
                                   "ID_CONCEPTOS_BASE, CONCEPTOSConcepto, CONCEPTOSDetalle, ID_CUENTAS";
    const QString journalValues = "'2612010001', '2026-12-01 00:00:00', -70.3, '000001', 'Eléctrica', 1, '-', 'Luz', "
                                  "'Factura', 'Banco'";
    db.execute(QStringLiteral("INSERT INTO DIARIO (%1) VALUES (%2)").arg(journalColumns, journalValues));
    db.execute(QStringLiteral("INSERT INTO DIARIO_PROGRAMADO (%1, Periodicidad, FechaInicio, FechaFin) "
                              "VALUES (%2, 'Mensual', '2026-12-01 00:00:00', '2027-12-01 00:00:00')")
                   .arg(journalColumns, journalValues));
}

// Every row of the table, each value with its type, as the database gives them back.
QStringList tableContents(Company &company, const QString &table)
{
    QSqlQuery query = company.db().run(QStringLiteral("SELECT * FROM %1").arg(table));
    QStringList contents;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << QStringLiteral("%1:%2").arg(query.value(i).typeName(), query.value(i).toString());
        contents << values.join(QLatin1Char('|'));
    }
    return contents;
}

// The ledger's list window, shown with its rows.
std::unique_ptr<TQvDBFormList> openList(Company &company, const QString &listClass)
{
    std::unique_ptr<TQvDBFormList> list(
        qobject_cast<TQvDBFormList *>(CreateListWindow(listClass, company.context(), nullptr)));
    if (list) {
        list->show();
        list->action("ActionRefrescar")->trigger();
    }
    return list;
}

// Opens the row's record window to modify it and lets the person act in the active window; true
// when the window closed by what they did.
bool editRow(TQvDBFormList &list, const LedgerRow &ledger, const std::function<void(TQvDBForm &)> &act)
{
    bool closed = false;
    list.RecordFormRunner = [&](TQvDBForm &form) {
        form.show();
        form.activateWindow();
        if (QTest::qWaitForWindowActive(&form)) {
            QApplication::processEvents();
            act(form);
        }
        closed = !form.isVisible();
        if (form.isVisible())
            form.reject();
        return form.result();
    };
    list.grid()->focusRecord(list.browseSet()->findRecord(ledger.keyField, ledger.key));
    list.action("DataSetEdit1")->trigger();
    return closed;
}

void pressOk(TQvDBForm &form)
{
    auto *ok = form.findChild<QPushButton *>(QStringLiteral("ButtonAceptar"));
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

void typeDate(DateField *field, const QString &text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

} // namespace

void TestUntouchedRecordWindow::untouchedWindowLeavesTheRow_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<bool>("ok");
    for (const parvela::testing::BackEnd &backEnd : parvela::testing::backEnds()) {
        QTest::newRow(qPrintable(backEnd.name + " Esc")) << backEnd.name << false;
        QTest::newRow(qPrintable(backEnd.name + " Aceptar")) << backEnd.name << true;
    }
}

void TestUntouchedRecordWindow::untouchedWindowLeavesTheRow()
{
    QFETCH(bool, ok);
    Company company;
    seed(company);
    QStringList questions;
    parvela::system::HookOverride<MessageDlgAnswerer> answers(MessageDlgAnswererHook(), [&](QMessageBox &dialog) {
        questions << dialog.text();
        return int(QMessageBox::Yes);   // a question answered Yes would store what it thinks changed
    });
    const auto leave = [ok](TQvDBForm &form) {
        if (ok)
            pressOk(form);
        else
            QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
    };
    for (const LedgerRow &ledger : ledgerRows()) {
        const auto list = openList(company, ledger.listClass);
        QVERIFY2(list, qPrintable(ledger.listClass));
        const QStringList before = tableContents(company, ledger.table);
        for (int opening = 1; opening <= 2; ++opening) {
            const QString where = QStringLiteral("%1, opening %2").arg(ledger.listClass).arg(opening);
            QVERIFY2(editRow(*list, ledger, leave), qPrintable(where));
            QVERIFY2(questions.isEmpty(), qPrintable(where + ": " + questions.join('\n')));
            QCOMPARE(tableContents(company, ledger.table), before);
        }
    }
}

void TestUntouchedRecordWindow::entryPutBackOnItsDayKeepsItsKey()
{
    Company company;
    seed(company);
    const LedgerRow &journal = ledgerRows().first();
    // Every message is noted, never waited on; a refused date would leave the window open.
    QStringList told;
    parvela::system::HookOverride<MessageDlgAnswerer> answers(MessageDlgAnswererHook(), [&](QMessageBox &dialog) {
        told << dialog.text();
        return int(QMessageBox::Ok);
    });
    const auto teller = DateField::refusalHook().replaceFor([&](DateField *, const QString &message) { told << message; });
    const auto list = openList(company, journal.listClass);
    const QStringList before = tableContents(company, journal.table);
    QString keyOnTheOtherDay;
    const bool closed = editRow(*list, journal, [&](TQvDBForm &form) {
        auto *date = form.findChild<DateField *>(QStringLiteral("cxDBDateEdit1"));
        QVERIFY(date);
        typeDate(date, QStringLiteral("02/12/2026"));
        keyOnTheOtherDay = form.findChild<QLineEdit *>(QStringLiteral("cxDBTextEdit1"))->text();
        typeDate(date, QStringLiteral("01/12/2026"));
        pressOk(form);
    });
    QVERIFY2(closed, qPrintable(told.join('\n')));
    QCOMPARE(keyOnTheOtherDay, QStringLiteral("2612020001"));
    QCOMPARE(tableContents(company, journal.table), before);
}

QTEST_MAIN(TestUntouchedRecordWindow)
#include "tst_untouchedrecordwindow.moc"
