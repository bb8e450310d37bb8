/*
 * Builds the journal's list window from a ledger description and adds the journal's own grid
 * helpers: a delegate that draws amounts, a keeper of column widths and a running balance,
 * computed from the rows in view, for the Saldo column. The constructor's steps depend on each
 * other: the helpers made by setUpJournalColumns are used by attachRunningBalance, and the entry
 * window is made last so that it can be bound to the list's data sources. Inserting repeats the
 * base insert for as long as the entry window sets CreateAnother, and each new key comes from the
 * entry window.
 */
#include "ledgers/journal/QvDBFormListDiario.h"

#include "core/EditorRepository.h"
#include "core/Localization.h"
#include "core/SchemaNames.h"
#include "ledgers/listwindow/Ledgers.h"
#include "ledgers/journal/JournalBalance.h"
#include "ledgers/journal/JournalBalanceDelegate.h"
#include "ledgers/journal/JournalColumnWidths.h"
#include "ledgers/journal/JournalKeys.h"
#include "platform/ui/NegativeAmountDelegate.h"
#include "ledgers/journal/QvDBFormDiario.h"
#include "platform/db/BrowseModel.h"
#include "platform/ui/DataGrid.h"

#include <QHeaderView>

TQvDBFormListDiario::TQvDBFormListDiario(const WindowContext &context, QWidget *owner)
    : TQvDBFormListDiario(context, DescriptionOf(Ledger::Journal), owner)
{
}

TQvDBFormListDiario::TQvDBFormListDiario(const WindowContext &context, const LedgerDescription &ledger, QWidget *owner)
    : TQvDBFormList(context, owner)
{
    Describe(ledger);
    setUpJournalColumns();
    ShowLedgerColumns();
    // This must follow setUpJournalColumns, because it hands the balance to m_columnWidths, which
    // is created there.
    attachRunningBalance();
    // The entry window is made with this list as its owner, and only after it exists can the
    // record form's data sources be bound.
    RecordForm = new TQvDBFormDiario(context, this);
    BindRecordFormDataSources();
}

void TQvDBFormListDiario::attachRunningBalance()
{
    // The balance is computed from the rows in view: it is neither sorted nor filtered itself.
    cxGrid1->setColumnSortingAndFiltering(schema::column::Balance, false);
    // The balance reads the master query and the same "qvMoneyTotal" editor item that the amount
    // delegate uses.
    m_balance = new JournalBalance(*QueryMaster, context().editorItem(QStringLiteral("qvMoneyTotal")), this);
    m_balanceDelegate = new JournalBalanceDelegate(*m_balance, cxGrid1);
    m_columnWidths->setBalance(m_balance);
    // Balances are drawn by the delegate rather than stored in the model, so a change only needs
    // the viewport repainted.
    connect(m_balance, &JournalBalance::balancesChanged, cxGrid1->viewport(), [this] { cxGrid1->viewport()->update(); });
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // A Saldo section resized to zero width counts as hidden. m_balance is checked because
        // removeRunningBalance nulls it while this connection stays.
        if (m_balance && section == cxGrid1->columnOf(schema::column::Balance))
            m_balance->setColumnVisible(size > 0);
    });
}

void TQvDBFormListDiario::applyColumnDelegates()
{
    // A column index of -1 means the grid has no such column, and nothing is set.
    if (const int amount = cxGrid1->columnOf(schema::column::Amount); amount >= 0)
        cxGrid1->setItemDelegateForColumn(amount, m_amountDelegate);
    const int balance = cxGrid1->columnOf(schema::column::Balance);
    if (!m_balance || balance < 0)
        return;
    cxGrid1->setItemDelegateForColumn(balance, m_balanceDelegate);
    // The balance follows the header, so a hidden Saldo section gives setColumnVisible(false).
    m_balance->setColumnVisible(!cxGrid1->horizontalHeader()->isSectionHidden(balance));
}

void TQvDBFormListDiario::removeRunningBalance()
{
    // The width keeper is detached first so that it never holds the balance that is deleted below.
    m_columnWidths->setBalance(nullptr);
    delete m_balanceDelegate;
    m_balanceDelegate = nullptr;
    delete m_balance;
    m_balance = nullptr;
}

void TQvDBFormListDiario::setUpJournalColumns()
{
    parvela::ui::EditorItem *money = context().editorItem(QStringLiteral("qvMoneyTotal"));
    m_amountDelegate = new NegativeAmountDelegate(money, cxGrid1);
    m_columnWidths = new JournalColumnWidths(*cxGrid1, *QueryMaster, money, this);
    // Every model reset runs applyColumnDelegates again, so the amount and balance columns get
    // their delegates back.
    connect(cxGrid1->browseModel(), &QAbstractItemModel::modelReset, this, &TQvDBFormListDiario::applyColumnDelegates);
}

TQvDBFormDiario *TQvDBFormListDiario::entryWindow() const
{
    // The cast is sound only while RecordForm is the TQvDBFormDiario made in the constructor.
    return static_cast<TQvDBFormDiario *>(RecordForm);
}

QString TQvDBFormListDiario::NewKey()
{
    // A day without a free key throws JournalDayFull: the list shows it, and no entry window opens.
    return entryWindow()->NextJournalEntryKey(QDate::currentDate());
}

void TQvDBFormListDiario::DataSetInsert1Execute()
{
    // The flag is cleared before each insert: one that ends without its window leaves no chain.
    do {
        // For example, a person who ticks the box and presses OK sets the flag to true and the
        // loop opens another entry, while a cancel leaves it false and the loop ends.
        entryWindow()->CreateAnother = false;
        TQvDBFormList::DataSetInsert1Execute();
    } while (entryWindow()->CreateAnother);
}
