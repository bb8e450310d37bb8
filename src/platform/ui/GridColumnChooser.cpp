/*
 * Keeps a checkable list in step with the grid's horizontal header: fill rebuilds it in visual
 * order with each item's logical column under ColumnRole, the person's checks go through
 * columnChecked to the grid, and header moves and resizes come back through fill and showCheck.
 * Every change made by code happens with the list's signals blocked, so it never loops back into
 * columnChecked.
 */
#include "platform/ui/GridColumnChooser.h"

#include "platform/text/Translate.h"
#include "platform/ui/DataGrid.h"

#include <QHeaderView>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace parvela::ui {

namespace {
constexpr int ColumnRole = Qt::UserRole + 1;
}

GridColumnChooser::GridColumnChooser(DataGrid &grid) : QDialog(&grid), m_grid(grid), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("GridColumnChooser"));
    setWindowTitle(text::translate(QStringLiteral("Selector de columnas")));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    fill();
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        columnChecked(item->data(ColumnRole).toInt(), item->checkState() == Qt::Checked);
    });
    // Columns moved or hidden elsewhere (the header's menu) show here as well.
    connect(grid.horizontalHeader(), &QHeaderView::sectionMoved, this, &GridColumnChooser::fill);
    // The header hides a column by sizing it to nothing, before it marks it hidden.
    connect(grid.horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { showCheck(column, size > 0); });
}

void GridColumnChooser::showCheck(int column, bool shown)
{
    const Qt::CheckState state = shown ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        if (item->data(ColumnRole).toInt() == column && item->checkState() != state) {
            const QSignalBlocker blocker(m_list);
            item->setCheckState(state);
        }
    }
}

void GridColumnChooser::fill()
{
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    const QHeaderView *header = m_grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        auto *item = new QListWidgetItem(m_grid.model()->headerData(column, Qt::Horizontal).toString(), m_list);
        item->setData(ColumnRole, column);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(header->isSectionHidden(column) ? Qt::Unchecked : Qt::Checked);
    }
}

void GridColumnChooser::columnChecked(int column, bool checked)
{
    const QHeaderView *header = m_grid.horizontalHeader();
    // Shown columns are the header's count less its hidden ones; with five columns and four
    // hidden, clearing the last check is refused and the check is set back.
    if (!checked && header->count() - header->hiddenSectionCount() <= 1) {
        showCheck(column, true);
        return;
    }
    // Hiding resizes the section, and that signal reaches showCheck with the state already
    // matching, so the list does not change again.
    m_grid.setColumnHidden(column, !checked);
}

} // namespace parvela::ui
