// A record window opened to modify a row and left with Esc without touching anything closes without
// a question and leaves the stored row exactly as it was: for every ledger, on its first opening
// and on a later one, on SQLite and MariaDB.
#include "ledgers/ListWindowFixture.h"

#include "ledgers/listwindow/ListWindowFactory.h"
#include "platform/db/BrowseSet.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace listfixture;

class TestUntouchedRecordWindow : public QObject {
    Q_OBJECT
private slots:
    void escapeLeavesTheRow_data() { parvela::testing::addBackEndRows(); }
    void escapeLeavesTheRow();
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

} // namespace

void TestUntouchedRecordWindow::escapeLeavesTheRow()
{
    Company company;
    seed(company);
    QStringList questions;
    parvela::system::HookOverride<MessageDlgAnswerer> answers(MessageDlgAnswererHook(), [&](QMessageBox &dialog) {
        questions << dialog.text();
        return int(QMessageBox::Yes);   // a question answered Yes would store what it thinks changed
    });
    for (const LedgerRow &ledger : ledgerRows()) {
        std::unique_ptr<QWidget> window(CreateListWindow(ledger.listClass, company.context(), nullptr));
        auto *list = qobject_cast<TQvDBFormList *>(window.get());
        QVERIFY2(list, qPrintable(ledger.listClass));
        list->show();
        list->action("ActionRefrescar")->trigger();
        bool escaped = false;
        list->RecordFormRunner = [&](TQvDBForm &form) {
            form.show();
            form.activateWindow();
            if (QTest::qWaitForWindowActive(&form)) {
                QApplication::processEvents();
                QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
            }
            escaped = !form.isVisible();
            if (form.isVisible())
                form.reject();
            return form.result();
        };
        const QStringList before = tableContents(company, ledger.table);
        for (int opening = 1; opening <= 2; ++opening) {
            const QString where = QStringLiteral("%1, opening %2").arg(ledger.listClass).arg(opening);
            list->grid()->focusRecord(list->browseSet()->findRecord(ledger.keyField, ledger.key));
            list->action("DataSetEdit1")->trigger();
            QVERIFY2(escaped, qPrintable(where));
            QVERIFY2(questions.isEmpty(), qPrintable(where + ": " + questions.join('\n')));
            QCOMPARE(tableContents(company, ledger.table), before);
        }
    }
}

QTEST_MAIN(TestUntouchedRecordWindow)
#include "tst_untouchedrecordwindow.moc"
