/*
 * Gives each cell of the journal's balance column its text, value and style from JournalBalance. A
 * cell is mapped to its record through the record role of its row's first column. install sets the
 * delegate on a view and repaints the view's viewport on each balancesChanged signal.
 */
#include "ledgers/journal/JournalBalanceDelegate.h"

#include "ledgers/journal/JournalBalance.h"
#include "platform/db/BrowseModel.h"

#include <QAbstractItemView>

JournalBalanceDelegate::JournalBalanceDelegate(JournalBalance &balance, QObject *parent)
    : ShownCellDelegate(parent), m_balance(&balance)
{
}

JournalBalanceDelegate *JournalBalanceDelegate::install(QAbstractItemView *view, int column, JournalBalance &balance)
{
    auto *delegate = new JournalBalanceDelegate(balance, view);
    view->setItemDelegateForColumn(column, delegate);
    // The viewport is the connection's context, so the repaint link ends with it. The whole
    // viewport is updated, not only the balance column.
    QObject::connect(&balance, &JournalBalance::balancesChanged, view->viewport(),
                     [viewport = view->viewport()] { viewport->update(); });
    return delegate;
}

int JournalBalanceDelegate::recordOf(const QModelIndex &index)
{
    const QVariant record = index.siblingAtColumn(0).data(parvela::db::BrowseModel::RecordRole);
    // The result is -1 when the first column carries no record role; the cell then stays empty.
    return record.isValid() ? record.toInt() : -1;
}

QString JournalBalanceDelegate::cellText(const QModelIndex &index, const QLocale &) const
{
    const int record = recordOf(index);
    // m_balance is a QPointer, so it is null once the balance object is destroyed; cells then show
    // nothing.
    return m_balance && record >= 0 ? m_balance->text(record) : QString();
}

Qt::Alignment JournalBalanceDelegate::cellAlignment(const QModelIndex &) const
{
    return Qt::AlignRight | Qt::AlignVCenter;
}

QVariant JournalBalanceDelegate::cellValue(const QModelIndex &index) const
{
    const int record = recordOf(index);
    const std::optional<double> balance = m_balance && record >= 0 ? m_balance->value(record) : std::nullopt;
    return balance ? QVariant(*balance) : QVariant();
}

void JournalBalanceDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    ShownCellDelegate::initStyleOption(option, index);
    // Red follows the drawn text, so a zero that shownText stripped of its minus sign is not drawn
    // red.
    parvela::ui::styleAmountCell(option, JournalBalance::isShownRed(option->text));
}
