/*
 * Reads cells the way a view shows them: each helper asks the index's delegate first when it is a
 * ShownCellDelegate, and otherwise falls back to a styled delegate's formatting or the model's
 * data. fetchAllRows makes the model hold every row before a caller walks them.
 */
#include "platform/ui/GridCells.h"

#include "platform/db/BrowseModel.h"
#include "platform/db/BrowseSet.h"
#include "platform/ui/ShownCellDelegate.h"

#include <QAbstractItemView>
#include <QHeaderView>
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
    // A browse set loads and filters from the event loop, which does not run here: it is asked to
    // finish.
    if (auto *browse = qobject_cast<const db::BrowseModel *>(model)) {
        browse->browseSet().ensureLoaded();
        browse->browseSet().completeFilter();
        return;
    }
    // fetchMore is non-const, hence the cast; the loop runs until the model reports nothing more,
    // and a null model does nothing.
    auto *loading = const_cast<QAbstractItemModel *>(model);
    while (loading && loading->canFetchMore(QModelIndex()))
        loading->fetchMore(QModelIndex());
}

namespace {

const ShownCellDelegate *shownCells(const QAbstractItemView *view, const QModelIndex &index)
{
    // itemDelegateForIndex picks the row, column or view delegate that paints this index, so a
    // FocusedRowDelegate wrapper is what gets cast here once installed.
    return qobject_cast<const ShownCellDelegate *>(view->itemDelegateForIndex(index));
}

} // namespace

QString shownText(const QAbstractItemView *view, const QModelIndex &index)
{
    if (const ShownCellDelegate *cells = shownCells(view, index))
        return cells->cellText(index, view->locale());
    const QVariant value = index.data(Qt::DisplayRole);
    if (auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index)))
        return value.isNull() ? QString() : delegate->displayText(value, view->locale());
    return value.toString();
}

Qt::Alignment shownAlignment(const QAbstractItemView *view, const QModelIndex &index)
{
    if (const ShownCellDelegate *cells = shownCells(view, index))
        return cells->cellAlignment(index);
    return plainCellAlignment(index);
}

QVariant shownValue(const QAbstractItemView *view, const QModelIndex &index)
{
    if (const ShownCellDelegate *cells = shownCells(view, index))
        return cells->cellValue(index);
    return index.data(Qt::EditRole);
}

} // namespace parvela::ui
