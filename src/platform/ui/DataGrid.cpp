#include "platform/ui/DataGrid.h"

#include "platform/db/BrowseModel.h"
#include "platform/db/BrowseSet.h"
#include "platform/text/IniFile.h"
#include "platform/ui/EditorItem.h"
#include "platform/ui/LayoutStore.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

namespace parvela::ui {

namespace {

const QString ColumnKeyPrefix = QStringLiteral("Column.");
const QString SortColumnKey = QStringLiteral("SortColumn");
const QString SortOrderKey = QStringLiteral("SortOrder");

QString columnText(const GridLayout::Column &column)
{
    return QStringLiteral("%1;%2;%3").arg(column.position).arg(column.width).arg(column.hidden ? 1 : 0);
}

bool readColumn(const QString &text, GridLayout::Column &column)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 3)
        return false;
    bool positionOk = false, widthOk = false;
    column.position = parts[0].toInt(&positionOk);
    column.width = parts[1].toInt(&widthOk);
    column.hidden = parts[2].trimmed() == QLatin1String("1");
    return positionOk && widthOk && column.width >= 0;
}

} // namespace

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!m_set)
            return;
        const Qt::SortOrder order = m_set->sortColumn() == column && m_set->sortOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        m_model->sort(column, order);
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(column, order);
    });
}

void DataGrid::setBrowseSet(db::BrowseSet *set)
{
    m_set = set;
    auto *model = new db::BrowseModel(*set, this);
    for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it)
        model->setHeaderLabel(it.key(), it.value());
    setModel(model);
    delete m_model;
    m_model = model;
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_kept = currentLayout(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { columnsReset(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncCurrentRecord(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!currentIndex().isValid() && m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(0, 0));
    });
    columnsReset();
}

void DataGrid::setColumnCaption(const QString &column, const QString &caption)
{
    m_captions.insert(column.toUpper(), caption);
    if (m_model)
        m_model->setHeaderLabel(column, caption);
}

void DataGrid::setColumnEditor(const QString &column, EditorItem *item)
{
    m_editors.insert(column.toUpper(), item);
    const int logical = columnOf(column);
    if (logical >= 0)
        setItemDelegateForColumn(logical, item->createDelegate(this));
}

int DataGrid::columnOf(const QString &name) const
{
    return m_set ? m_set->columnIndex(name) : -1;
}

void DataGrid::columnsReset()
{
    if (!m_set)
        return;
    for (int column = 0; column < m_set->columnCount(); ++column) {
        EditorItem *item = m_editors.value(m_set->columnName(column).toUpper());
        setItemDelegateForColumn(column, item ? item->createDelegate(this) : nullptr);
    }
    if (!m_kept.isEmpty())
        applyLayout(m_kept);
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, 0));
    syncCurrentRecord();
}

void DataGrid::syncCurrentRecord()
{
    if (m_set)
        m_set->setCurrentRecord(focusedRecord());
}

int DataGrid::focusedRecord() const
{
    const QModelIndex index = currentIndex();
    if (!m_model || !index.isValid())
        return -1;
    return m_model->data(index, db::BrowseModel::RecordRole).toInt();
}

void DataGrid::focusRecord(int record)
{
    if (!m_set || record < 0)
        return;
    const int row = m_set->viewRowOf(record);
    if (row < 0)
        return;
    const int column = std::max(0, currentIndex().column());
    setCurrentIndex(m_model->index(row, column));
    scrollTo(currentIndex());
}

bool DataGrid::isFirstRowFocused() const
{
    return currentIndex().isValid() && currentIndex().row() == 0;
}

bool DataGrid::isLastRowFocused() const
{
    return currentIndex().isValid() && currentIndex().row() == m_model->rowCount() - 1 && !m_set->isLoading();
}

void DataGrid::focusFirstRow()
{
    if (m_model && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, std::max(0, currentIndex().column())));
}

void DataGrid::focusPriorRow()
{
    if (currentIndex().row() > 0)
        setCurrentIndex(m_model->index(currentIndex().row() - 1, currentIndex().column()));
}

void DataGrid::focusNextRow()
{
    if (currentIndex().isValid() && currentIndex().row() + 1 < m_model->rowCount())
        setCurrentIndex(m_model->index(currentIndex().row() + 1, currentIndex().column()));
}

void DataGrid::focusLastRow()
{
    if (!m_set)
        return;
    m_set->ensureLoaded();
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(m_model->rowCount() - 1, std::max(0, currentIndex().column())));
}

void DataGrid::bestFit()
{
    resizeColumnsToContents();
}

GridLayout DataGrid::currentLayout() const
{
    GridLayout layout;
    if (!m_set)
        return layout;
    const QHeaderView *header = horizontalHeader();
    for (int column = 0; column < m_set->columnCount() && column < header->count(); ++column) {
        GridLayout::Column stored;
        stored.position = header->visualIndex(column);
        stored.width = header->sectionSize(column);
        stored.hidden = header->isSectionHidden(column);
        layout.columns.insert(m_set->columnName(column).toUpper(), stored);
    }
    if (m_set->sortColumn() >= 0 && m_set->sortColumn() < m_set->columnCount()) {
        layout.sortColumn = m_set->columnName(m_set->sortColumn());
        layout.sortOrder = m_set->sortOrder();
    }
    return layout;
}

void DataGrid::applyLayout(const GridLayout &layout)
{
    m_kept = layout;
    if (!m_set || m_set->columnCount() == 0)
        return;
    QHeaderView *header = horizontalHeader();
    QList<QPair<int, int>> order;   // stored position, logical column
    for (int column = 0; column < m_set->columnCount() && column < header->count(); ++column) {
        const auto found = layout.columns.constFind(m_set->columnName(column).toUpper());
        if (found == layout.columns.cend())
            continue;
        if (found->width > 0)
            header->resizeSection(column, found->width);
        header->setSectionHidden(column, found->hidden);
        order.append({found->position, column});
    }
    std::sort(order.begin(), order.end());
    int target = 0;
    for (const auto &[position, column] : order)
        header->moveSection(header->visualIndex(column), target++);
    const int sortColumn = layout.sortColumn.isEmpty() ? -1 : m_set->columnIndex(layout.sortColumn);
    if (sortColumn >= 0 && (m_set->sortColumn() != sortColumn || m_set->sortOrder() != layout.sortOrder)) {
        m_model->sort(sortColumn, layout.sortOrder);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(sortColumn, layout.sortOrder);
    }
}

bool DataGrid::restoreLayout(const QString &iniPath, const QString &section)
{
    const text::IniFile ini = text::IniFile::load(iniPath);
    GridLayout layout;
    for (const QString &key : ini.keys(section)) {
        GridLayout::Column column;
        if (key.startsWith(ColumnKeyPrefix, Qt::CaseInsensitive) && readColumn(ini.value(section, key), column))
            layout.columns.insert(key.mid(ColumnKeyPrefix.size()).toUpper(), column);
    }
    layout.sortColumn = ini.value(section, SortColumnKey);
    layout.sortOrder = ini.value(section, SortOrderKey).compare(QLatin1String("Descending"), Qt::CaseInsensitive) == 0
                           ? Qt::DescendingOrder
                           : Qt::AscendingOrder;
    if (layout.isEmpty())
        return false;
    applyLayout(layout);
    return true;
}

bool DataGrid::storeLayout(const QString &iniPath, const QString &section) const
{
    if (isLayoutFileLocked(iniPath))
        return false;
    text::IniFile ini = text::IniFile::load(iniPath);
    const GridLayout layout = currentLayout();
    for (auto it = layout.columns.cbegin(); it != layout.columns.cend(); ++it)
        ini.setValue(section, ColumnKeyPrefix + it.key(), columnText(it.value()));
    ini.setValue(section, SortColumnKey, layout.sortColumn);
    ini.setValue(section, SortOrderKey,
                 layout.sortOrder == Qt::DescendingOrder ? QStringLiteral("Descending") : QStringLiteral("Ascending"));
    return ini.save(iniPath);
}

} // namespace parvela::ui
