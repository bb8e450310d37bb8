#include "ledgers/journal/QvDBFormListDiario.h"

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

TQvDBFormListDiario::TQvDBFormListDiario(const WindowContext &context, QWidget *owner) : TQvDBFormList(context, owner)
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
    setColumnSettings({
        {QStringLiteral("ID_DIARIO"), 90, true},           {QStringLiteral("Fecha"), 86, false},
        {QStringLiteral("ID_CUENTAS"), 100, false},        {QStringLiteral("CONCEPTOSConcepto"), 156, false},
        {QStringLiteral("CONCEPTOSDetalle"), 183, false},  {QStringLiteral("REMITENTESNombre"), 163, false},
        {QStringLiteral("Punteado"), 0, true},             {QStringLiteral("Importe"), 95, false},
        {QStringLiteral("Saldo"), 82, false},              {QStringLiteral("ID_REMITENTES"), 0, true},
        {QStringLiteral("ID_CONCEPTOS"), 0, true},         {QStringLiteral("ID_CONCEPTOS_BASE"), 0, true},
    });
    attachRunningBalance();
    RecordForm = new TQvDBFormDiario(context, this);
    BindRecordFormDataSources();
}

void TQvDBFormListDiario::setColumnSettings(const QList<ColumnSetting> &columns)
{
    parvela::ui::GridLayout layout;
    for (int i = 0; i < columns.size(); ++i)
        layout.columns.insert(columns[i].name.toUpper(), {i, columns[i].width, columns[i].hidden});
    cxGrid1->applyLayout(layout);
}

void TQvDBFormListDiario::attachRunningBalance()
{
    cxGrid1->setColumnCaption(QStringLiteral("Saldo"), LocalizeText(QStringLiteral("Saldo")));
    m_balance = new JournalBalance(*QueryMaster, context().editorItem(QStringLiteral("qvMoneyTotal")), this);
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
    const QList<std::pair<QString, QString>> captions = {
        {QStringLiteral("ID_DIARIO"), QStringLiteral("Código")},
        {QStringLiteral("ID_REMITENTES"), QStringLiteral("Cód. Remitente")},
        {QStringLiteral("REMITENTESNombre"), QStringLiteral("Remitente")},
        {QStringLiteral("ID_CONCEPTOS"), QStringLiteral("Cód. Concepto")},
        {QStringLiteral("ID_CONCEPTOS_BASE"), QStringLiteral("Cód. base")},
        {QStringLiteral("CONCEPTOSConcepto"), QStringLiteral("Concepto")},
        {QStringLiteral("CONCEPTOSDetalle"), QStringLiteral("Detalle")},
        {QStringLiteral("ID_CUENTAS"), QStringLiteral("Cuenta")},
    };
    for (const auto &[column, caption] : captions)
        cxGrid1->setColumnCaption(column, LocalizeText(caption));
    m_amountDelegate = new NegativeAmountDelegate(context().editorItem(QStringLiteral("qvMoneyTotal")), cxGrid1);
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
