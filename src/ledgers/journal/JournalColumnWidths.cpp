/*
 * Widens a journal grid's amount and balance columns to fit their widest texts. Rows inserted or
 * changed in the browse set extend a running lowest and highest amount, which are then formatted
 * with the money item and fitted. Once setBalance has given it a balance, each balancesChanged
 * signal fits the balance column to extremeTexts. A reset of the set forgets only the amounts
 * seen, not the widths already fitted.
 */
#include "ledgers/journal/JournalColumnWidths.h"

#include "core/SchemaNames.h"
#include "ledgers/journal/JournalBalance.h"
#include "platform/db/BrowseSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditorItem.h"

#include <algorithm>

using parvela::db::BrowseSet;

JournalColumnWidths::JournalColumnWidths(parvela::ui::DataGrid &grid, BrowseSet &set, parvela::ui::EditorItem *money,
                                         QObject *parent)
    : QObject(parent), m_grid(grid), m_set(set), m_money(money)
{
    // Only m_haveAmounts is cleared, so m_amountWidth survives the reset and the column never
    // narrows after a new load.
    connect(&set, &BrowseSet::aboutToReset, this, &JournalColumnWidths::forget);
    connect(&set, &BrowseSet::rowsInserted, this, &JournalColumnWidths::takeRows);
    // A changed row is taken like a one-row insert. Its old amount stays in the range, so the
    // range only grows until the next reset.
    connect(&set, &BrowseSet::rowChanged, this, [this](int viewRow) { takeRows(viewRow, viewRow); });
}

void JournalColumnWidths::setBalance(JournalBalance *balance)
{
    // The previous balance is disconnected so that a replaced one no longer widens the column.
    if (m_balance)
        disconnect(m_balance, nullptr, this, nullptr);
    m_balance = balance;
    if (balance)
        connect(balance, &JournalBalance::balancesChanged, this, &JournalColumnWidths::fitBalances);
}

void JournalColumnWidths::forget()
{
    m_haveAmounts = false;
}

// The lowest and the highest amount of the rows that came: the widest text is one of theirs.
void JournalColumnWidths::takeRows(int firstViewRow, int lastViewRow)
{
    const int column = m_set.columnIndex(schema::column::Amount);
    if (column < 0 || !parvela::db::isNumericKind(m_set.columnKind(column)))
        return;
    // The row < rowCount test stops a range that reaches past the set's last row.
    for (int row = firstViewRow; row <= lastViewRow && row < m_set.rowCount(); ++row) {
        const int record = m_set.recordAt(row);
        if (m_set.isNull(record, column))
            continue;
        const double amount = m_set.store().number(record, column);
        // The first amount seeds both bounds. For example, amounts 5 then -120 give lowest -120
        // and highest 5.
        m_lowestAmount = m_haveAmounts ? std::min(m_lowestAmount, amount) : amount;
        m_highestAmount = m_haveAmounts ? std::max(m_highestAmount, amount) : amount;
        m_haveAmounts = true;
    }
    fitAmounts();
}

void JournalColumnWidths::fitAmounts()
{
    if (m_haveAmounts && m_money)
        fit(schema::column::Amount, {m_money->displayText(m_lowestAmount), m_money->displayText(m_highestAmount)},
            m_amountWidth);
}

void JournalColumnWidths::fitBalances()
{
    if (m_balance && m_balance->isColumnVisible())
        fit(schema::column::Balance, m_balance->extremeTexts(), m_balanceWidth);
}

void JournalColumnWidths::fit(const QString &column, const QStringList &texts, int &fittedWidth)
{
    int needed = 0;
    for (const QString &text : texts)
        needed = std::max(needed, m_grid.widthForText(text));
    // For example, with a fitted width of 80, a needed 72 does nothing, while a needed 95 widens
    // the column to 95 and stores that width.
    if (needed <= fittedWidth)
        return;
    fittedWidth = needed;
    m_grid.widenColumn(m_grid.columnOf(column), needed);
}
