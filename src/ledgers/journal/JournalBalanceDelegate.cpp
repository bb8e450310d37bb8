#include "ledgers/journal/JournalBalanceDelegate.h"

#include "ledgers/journal/JournalBalance.h"
#include "platform/db/BrowseModel.h"

#include <QAbstractItemView>

JournalBalanceDelegate::JournalBalanceDelegate(JournalBalance &balance, QObject *parent)
    : QStyledItemDelegate(parent), m_balance(&balance)
{
}

JournalBalanceDelegate *JournalBalanceDelegate::install(QAbstractItemView *view, int column, JournalBalance &balance)
{
    auto *delegate = new JournalBalanceDelegate(balance, view);
    view->setItemDelegateForColumn(column, delegate);
    QObject::connect(&balance, &JournalBalance::balancesChanged, view->viewport(),
                     [viewport = view->viewport()] { viewport->update(); });
    return delegate;
}

int JournalBalanceDelegate::recordOf(const QModelIndex &index)
{
    const QVariant record = index.siblingAtColumn(0).data(parvela::db::BrowseModel::RecordRole);
    return record.isValid() ? record.toInt() : -1;
}

void JournalBalanceDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int record = recordOf(index);
    option->text = m_balance && record >= 0 ? m_balance->text(record) : QString();
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    if (JournalBalance::isShownRed(option->text)) {
        option->palette.setColor(QPalette::Text, Qt::red);
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
    }
}
