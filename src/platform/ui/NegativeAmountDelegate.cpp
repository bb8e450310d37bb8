/*
 * Draws amount cells. The text comes from the editor item while it exists, else from the base
 * delegate. Cells are always right-aligned and styled by styleAmountCell when the value is below
 * zero.
 */
#include "platform/ui/NegativeAmountDelegate.h"

#include "platform/ui/EditorItem.h"

NegativeAmountDelegate::NegativeAmountDelegate(parvela::ui::EditorItem *item, QObject *parent)
    : ShownCellDelegate(parent), m_item(item)
{
}

QString NegativeAmountDelegate::cellText(const QModelIndex &index, const QLocale &locale) const
{
    // A QPointer reads as null once the item is deleted.
    return m_item ? m_item->displayText(index.data(Qt::DisplayRole)) : ShownCellDelegate::cellText(index, locale);
}

Qt::Alignment NegativeAmountDelegate::cellAlignment(const QModelIndex &) const
{
    return Qt::AlignRight | Qt::AlignVCenter;
}

void NegativeAmountDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    ShownCellDelegate::initStyleOption(option, index);
    const QVariant value = index.data(Qt::DisplayRole);
    // A null value never counts as negative.
    parvela::ui::styleAmountCell(option, !value.isNull() && value.toDouble() < 0);
}
