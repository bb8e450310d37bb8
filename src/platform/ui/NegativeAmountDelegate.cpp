#include "platform/ui/NegativeAmountDelegate.h"

#include "platform/ui/EditorItem.h"

NegativeAmountDelegate::NegativeAmountDelegate(parvela::ui::EditorItem *item, QObject *parent)
    : QStyledItemDelegate(parent), m_itemDelegate(item ? item->createDelegate(this) : nullptr)
{
}

void NegativeAmountDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant value = index.data(Qt::DisplayRole);
    if (m_itemDelegate)
        option->text = m_itemDelegate->displayText(value, option->locale);
    if (!value.isNull() && value.toDouble() < 0) {
        option->palette.setColor(QPalette::Text, Qt::red);
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
    }
}
