#include "ledgers/journal/QvDBFormListDiario.h"

#include "core/DataModuleMain.h"
#include "core/EditorRepository.h"
#include "core/Localization.h"
#include "ledgers/journal/JournalBalance.h"
#include "ledgers/journal/JournalBalanceDelegate.h"
#include "ledgers/journal/JournalKeys.h"
#include "platform/ui/NegativeAmountDelegate.h"
#include "ledgers/journal/QvDBFormDiario.h"
#include "platform/db/BrowseModel.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"

#include <QHeaderView>

namespace {

parvela::ui::EditorItem *moneyTotalItem()
{
    return DataModuleMain && DataModuleMain->cxEditRepository1
               ? DataModuleMain->cxEditRepository1->item(QStringLiteral("qvMoneyTotal"))
               : nullptr;
}

} // namespace

TQvDBFormListDiario::TQvDBFormListDiario(QWidget *owner) : TQvDBFormList(owner)
{
    setObjectName(QStringLiteral("QvDBFormListDiario"));
    MainTable = QStringLiteral("DIARIO");
    KeyFieldName = QStringLiteral("ID_DIARIO");
    RecordNoun = QStringLiteral("diario");
    OpenerActionName = QStringLiteral("ActionListDiario");
    // Saldo is no column of the table: a number that is never searched, in whose place the grid
    // shows the running balance.
    MasterSql = QStringLiteral("SELECT DIARIO.*, CAST(NULL AS DOUBLE) AS Saldo FROM DIARIO\nORDER BY ID_DIARIO DESC\n");
    EditSql = QStringLiteral("SELECT * FROM DIARIO\n");
    SetTitle(LocalizeText(QStringLiteral("Mi diario contable")));
    setUpJournalColumns();
    SetGridColumns(cxGrid1, JournalColumns(86, true), KeyFieldName, Qt::DescendingOrder);
    attachRunningBalance();
    RecordForm = new TQvDBFormDiario(this);
    BindRecordFormDataSources();
}

QList<GridColumn> TQvDBFormListDiario::JournalColumns(int dateWidth, bool withBalance)
{
    QList<GridColumn> columns = {
        {QStringLiteral("ID_DIARIO"), LocalizeText(QStringLiteral("Código")), 90, true},
        {QStringLiteral("Fecha"), LocalizeText(QStringLiteral("Fecha")), dateWidth},
        {QStringLiteral("ID_CUENTAS"), LocalizeText(QStringLiteral("Cuenta")), 100},
        {QStringLiteral("CONCEPTOSConcepto"), LocalizeText(QStringLiteral("Concepto")), 156},
        {QStringLiteral("CONCEPTOSDetalle"), LocalizeText(QStringLiteral("Detalle")), 183},
        {QStringLiteral("REMITENTESNombre"), LocalizeText(QStringLiteral("Remitente")), 163},
        {QStringLiteral("Punteado"), LocalizeText(QStringLiteral("Punteado")), 0, true},
        {QStringLiteral("Importe"), LocalizeText(QStringLiteral("Importe")), 95},
        {QStringLiteral("Saldo"), LocalizeText(QStringLiteral("Saldo")), 82, !withBalance},
        {QStringLiteral("ID_REMITENTES"), LocalizeText(QStringLiteral("Cód. Remitente")), 0, true},
        {QStringLiteral("ID_CONCEPTOS"), LocalizeText(QStringLiteral("Cód. Concepto")), 0, true},
        {QStringLiteral("ID_CONCEPTOS_BASE"), LocalizeText(QStringLiteral("Cód. base")), 0, true},
    };
    if (!withBalance)
        columns.removeIf([](const GridColumn &column) { return column.name == QLatin1String("Saldo"); });
    return columns;
}

void TQvDBFormListDiario::attachRunningBalance()
{
    // The balance is computed from the rows in view: it is neither sorted nor filtered itself.
    cxGrid1->setColumnSortingAndFiltering(QStringLiteral("Saldo"), false);
    m_balance = new JournalBalance(*QueryMaster, moneyTotalItem(), this);
    m_balanceDelegate = new JournalBalanceDelegate(*m_balance, cxGrid1);
    connect(m_balance, &JournalBalance::balancesChanged, cxGrid1->viewport(), [this] { cxGrid1->viewport()->update(); });
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (m_balance && section == cxGrid1->columnOf(QStringLiteral("Saldo")))
            m_balance->setColumnVisible(size > 0);
    });
}

void TQvDBFormListDiario::applyColumnDelegates()
{
    if (const int amount = cxGrid1->columnOf(QStringLiteral("Importe")); amount >= 0)
        cxGrid1->setItemDelegateForColumn(amount, m_amountDelegate);
    const int balance = cxGrid1->columnOf(QStringLiteral("Saldo"));
    if (!m_balance || balance < 0)
        return;
    cxGrid1->setItemDelegateForColumn(balance, m_balanceDelegate);
    m_balance->setColumnVisible(!cxGrid1->horizontalHeader()->isSectionHidden(balance));
}

void TQvDBFormListDiario::removeRunningBalance()
{
    delete m_balanceDelegate;
    m_balanceDelegate = nullptr;
    delete m_balance;
    m_balance = nullptr;
}

void TQvDBFormListDiario::setUpJournalColumns()
{
    m_amountDelegate = new NegativeAmountDelegate(moneyTotalItem(), cxGrid1);
    connect(cxGrid1->browseModel(), &QAbstractItemModel::modelReset, this, &TQvDBFormListDiario::applyColumnDelegates);
}

TQvDBFormDiario *TQvDBFormListDiario::entryWindow() const
{
    return static_cast<TQvDBFormDiario *>(RecordForm);
}

QString TQvDBFormListDiario::NewKey()
{
    try {
        return entryWindow()->NextJournalEntryKey(QDate::currentDate());
    } catch (const JournalDayFull &full) {
        // Shown like any refusal of the database, and no entry window opens.
        throw parvela::db::DbError(parvela::db::DbErrorKind::Other, QString::fromUtf8(full.what()));
    }
}

void TQvDBFormListDiario::DataSetInsert1Execute()
{
    // The flag is cleared before each insert: one that ends without its window leaves no chain.
    do {
        entryWindow()->CreateAnother = false;
        TQvDBFormList::DataSetInsert1Execute();
    } while (entryWindow()->CreateAnother);
}
