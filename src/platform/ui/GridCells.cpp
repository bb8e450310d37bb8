#include "platform/ui/GridCells.h"

#include "platform/ui/EditorItem.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

namespace parvela::ui {

QHeaderView *columnHeader(const QAbstractItemView *view)
{
    if (auto *table = qobject_cast<const QTableView *>(view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<const QTreeView *>(view))
        return tree->header();
    return nullptr;
}

void fetchAllRows(const QAbstractItemModel *model)
{
    auto *loading = const_cast<QAbstractItemModel *>(model);
    while (loading && loading->canFetchMore(QModelIndex()))
        loading->fetchMore(QModelIndex());
}

QString shownText(const QAbstractItemView *view, const QModelIndex &index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    if (auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index)))
        return value.isNull() ? QString() : delegate->displayText(value, view->locale());
    return value.toString();
}

Qt::Alignment shownAlignment(const QAbstractItemView *view, const QModelIndex &index)
{
    if (auto *delegate = qobject_cast<EditorItemDelegate *>(view->itemDelegateForIndex(index))) {
        QStyleOptionViewItem option;
        delegate->initStyleOption(&option, index);
        return option.displayAlignment;
    }
    const QVariant aligned = index.data(Qt::TextAlignmentRole);
    if (aligned.isValid())
        return Qt::Alignment(aligned.toInt());
    const QVariant value = index.data(Qt::EditRole);
    const bool number = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                        || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::UInt
                        || value.typeId() == QMetaType::ULongLong;
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace parvela::ui
