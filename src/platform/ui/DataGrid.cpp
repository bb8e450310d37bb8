/*
 * A read-only, row-selecting table over a db::BrowseSet, shown through a db::BrowseModel that
 * setBrowseSet creates. Per-column settings (captions, delegates, editors, sortability, summaries,
 * filters) are keyed by upper-case column name, so they outlive model resets; columnsReset
 * reapplies them by number through columnOf and columnKey. A layout is captured by currentLayout
 * and kept in m_kept across resets, applied by applyLayout, and read from or written to an INI
 * section. A filter note and a summary footer sit under the rows, in room made by the viewport's
 * bottom margin. Summaries are computed per column on demand and cached as text until rows or
 * settings change.
 */
#include "platform/ui/DataGrid.h"

#include "platform/db/BrowseModel.h"
#include "platform/db/BrowseSet.h"
#include "platform/text/IniFile.h"
#include "platform/text/ShortDate.h"
#include "platform/ui/EditorItem.h"
#include "platform/ui/GridColumnChooser.h"
#include "platform/ui/GridFilterProgress.h"
#include "platform/ui/GridFooter.h"
#include "platform/ui/GridMenus.h"
#include "platform/ui/LayoutStore.h"
#include "platform/ui/ShownCellDelegate.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace parvela::ui {

namespace {

// Cells without an editor item of their own: dates as date-time fields show them.
class CellDelegate : public ShownCellDelegate {
public:
    using ShownCellDelegate::ShownCellDelegate;
    // Dates and date-times go through the text helpers; any other type uses the standard display
    // text.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.typeId() == QMetaType::QDateTime)
            return text::dateTimeText(value.toDateTime(), locale);
        if (value.typeId() == QMetaType::QDate)
            return text::shortDateText(value.toDate(), locale);
        return QStyledItemDelegate::displayText(value, locale);
    }
};

// A layout section holds Column.NAME, Summary.NAME and Filter.NAME keys for each column, plus
// SortColumn and SortOrder.
const QString ColumnKeyPrefix = QStringLiteral("Column.");
const QString SortColumnKey = QStringLiteral("SortColumn");
const QString SortOrderKey = QStringLiteral("SortOrder");
const QString SummaryKeyPrefix = QStringLiteral("Summary.");
const QString FilterKeyPrefix = QStringLiteral("Filter.");

// Filter texts are kept in quotes, so the file's trimming leaves their spaces alone.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString unquoted(const QString &text)
{
    // A lone quote character is shorter than two, so it comes back unchanged.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

// The rest of a key after its prefix, upper case; empty when the key has another prefix.
QString keyedColumn(const QString &key, const QString &prefix)
{
    // The prefix is matched in any case: "summary.Price" with the Summary prefix gives "PRICE".
    return key.startsWith(prefix, Qt::CaseInsensitive) ? key.mid(prefix.size()).toUpper() : QString();
}

QString columnText(const GridLayout::Column &column)
{
    // Position 2, width 80 and hidden give "2;80;1".
    return QStringLiteral("%1;%2;%3").arg(column.position).arg(column.width).arg(column.hidden ? 1 : 0);
}

bool readColumn(const QString &text, GridLayout::Column &column)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    // Any field count other than three rejects the entry.
    if (parts.size() != 3)
        return false;
    bool positionOk = false, widthOk = false;
    column.position = parts[0].toInt(&positionOk);
    column.width = parts[1].toInt(&widthOk);
    // Any value other than "1" means the column is shown.
    column.hidden = parts[2].trimmed() == QLatin1String("1");
    // A negative width rejects the entry. A width of 0 is accepted and later means the current
    // width is kept.
    return positionOk && widthOk && column.width >= 0;
}

} // namespace

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    // The sort indicator stays off until sortByValue shows it.
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!m_set || !isColumnSortable(column))
            return;
        // A click on the column already sorted ascending sorts it descending; any other click
        // sorts ascending. Clicking one column repeatedly therefore alternates between the two
        // orders.
        const Qt::SortOrder order = m_set->sortColumn() == column && m_set->sortOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        sortByValue(column, order);
    });
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint &at) {
        // logicalIndexAt gives -1 for a point past the last section.
        const int column = horizontalHeader()->logicalIndexAt(at);
        if (!m_set || column < 0)
            return;
        QMenu *menu = createHeaderMenu(*this, column, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(horizontalHeader()->mapToGlobal(at));
    });
    m_footer = new GridFooter(*this);
    m_footer->hide();
    // Repainting on resize, move and scroll keeps the footer cells lined up with the columns.
    const auto repaintFooter = [this] { m_footer->update(); };
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, repaintFooter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, repaintFooter);
}

void DataGrid::setBrowseSet(db::BrowseSet *set)
{
    m_set = set;
    // Header captions kept so far are handed to the new model before it is shown.
    auto *model = new db::BrowseModel(*set, this);
    for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it)
        model->setHeaderLabel(it.key(), it.value());
    // The view is switched to the new model before the old one is deleted, so it never holds a
    // deleted model.
    setModel(model);
    delete m_model;
    m_model = model;
    delete m_filterProgress;
    // The filter progress is rebuilt for each set, since it is tied to that set.
    m_filterProgress = new GridFilterProgress(*this, *set);
    connect(m_filterProgress, &GridFilterProgress::liftRequested, this, &DataGrid::clearColumnFilters);
    connect(m_filterProgress, &GridFilterProgress::roomChanged, this, &DataGrid::updateGeometries);
    // A closed set has no columns to read a layout from: the one kept when it closed stays for
    // the next open (a refresh closes and opens).
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // A set reset to no columns leaves the earlier kept layout in place.
        if (m_set->columnCount() > 0)
            m_kept = currentLayout();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { columnsReset(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncCurrentRecord(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        // The first rows to arrive in an empty view get the focus.
        if (!currentIndex().isValid() && m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(0, 0));
    });
    // Rows that join the view join the summaries kept; any other change has them made anew.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // Only the inserted rows first to last are added to each running summary. The cached texts
        // are dropped so they are formatted again from the new values.
        for (auto &[column, summary] : m_runningSummaries) {
            for (int row = first; row <= last; ++row)
                summary.add(m_set->recordAt(row));
        }
        m_summaryTexts.clear();
        m_footer->update();
    });
    // A removal or a data change drops the running summaries; summaryText rebuilds them over the
    // whole view when next asked.
    const auto rowsChanged = [this] {
        m_runningSummaries.clear();
        m_summaryTexts.clear();
        m_footer->update();
    };
    connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, rowsChanged);
    // Applies the per-column settings now, since a freshly set model sends no reset of its own.
    columnsReset();
}

void DataGrid::setColumnCaption(const QString &column, const QString &caption)
{
    // The caption is stored by name, so models made later pick it up too.
    m_captions.insert(column.toUpper(), caption);
    if (m_model)
        m_model->setHeaderLabel(column, caption);
}

void DataGrid::setColumnEditor(const QString &column, EditorItem *item)
{
    const QString key = column.toUpper();
    m_editors.insert(key, item);
    // The delegate made for the previous item is taken out of the map, so editorDelegate builds a
    // new one for the new item. The old delegate is deleted later because the view may still be
    // using it.
    QAbstractItemDelegate *replaced = m_editorDelegates.take(key);
    const int logical = columnOf(column);
    if (logical >= 0)
        setItemDelegateForColumn(logical, editorDelegate(key));
    if (replaced)
        replaced->deleteLater();
}

QAbstractItemDelegate *DataGrid::editorDelegate(const QString &key)
{
    EditorItem *item = m_editors.value(key);
    if (!item)
        return nullptr;
    // Through the reference the map slot is filled on first use, so each key gets a single
    // delegate that is reused.
    QAbstractItemDelegate *&delegate = m_editorDelegates[key];
    if (!delegate)
        delegate = item->createDelegate(this);
    return delegate;
}

void DataGrid::setColumnDelegate(const QString &column, QAbstractItemDelegate *delegate)
{
    // The grid takes ownership of the delegate.
    delegate->setParent(this);
    // A different delegate set earlier is deleted later. Passing the same delegate again keeps it.
    if (QAbstractItemDelegate *replaced = m_delegates.value(column.toUpper()); replaced && replaced != delegate)
        replaced->deleteLater();
    m_delegates.insert(column.toUpper(), delegate);
    const int logical = columnOf(column);
    if (logical >= 0)
        setItemDelegateForColumn(logical, delegate);
}

int DataGrid::columnOf(const QString &name) const
{
    return m_set ? m_set->columnIndex(name) : -1;
}

void DataGrid::setColumnSortingAndFiltering(const QString &column, bool allowed)
{
    // This flag also governs filters: setColumnFilter refuses a non-empty filter on a column
    // marked here.
    if (allowed)
        m_unsortable.remove(column.toUpper());
    else
        m_unsortable.insert(column.toUpper());
}

bool DataGrid::isColumnSortable(int column) const
{
    return !m_unsortable.contains(columnKey(column));
}

QString DataGrid::columnCaption(const QString &column) const
{
    // Without a caption the column name itself is returned.
    return m_captions.value(column.toUpper(), column);
}

void DataGrid::columnsReset()
{
    if (!m_set)
        return;
    for (int column = 0; column < m_set->columnCount(); ++column) {
        // A delegate set explicitly wins over an editor delegate. A column with neither gets null,
        // which falls back to the grid's CellDelegate.
        if (QAbstractItemDelegate *own = m_delegates.value(columnKey(column))) {
            setItemDelegateForColumn(column, own);
            continue;
        }
        setItemDelegateForColumn(column, editorDelegate(columnKey(column)));
    }
    // The layout kept before the reset is brought back onto the new columns.
    if (!m_kept.isEmpty())
        applyLayout(m_kept);
    fitCaptions();
    summariesChanged();
    // After a reset the first row gets the focus, and the set learns the current record even when
    // there is none.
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
    // The record number comes from RecordRole, because the view row differs from the record once
    // the view is sorted or filtered.
    return m_model->data(index, db::BrowseModel::RecordRole).toInt();
}

void DataGrid::focusRecord(int record)
{
    if (!m_set || record < 0)
        return;
    // A record outside the view, such as one filtered out, leaves the focus where it is.
    const int row = m_set->viewRowOf(record);
    if (row < 0)
        return;
    // The focused column is kept; with no current cell the first column is used.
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
    // The last row counts as focused only when loading has finished, since more rows may still
    // arrive.
    return currentIndex().isValid() && currentIndex().row() == m_model->rowCount() - 1 && !m_set->isLoading();
}

void DataGrid::focusFirstRow()
{
    if (m_model && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, std::max(0, currentIndex().column())));
}

void DataGrid::focusPriorRow()
{
    // With no current cell the row is -1, so nothing moves.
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
    // All records are loaded and the filter completed first, so the row count is final before the
    // last row is chosen.
    m_set->ensureLoaded();
    m_set->completeFilter();
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(m_model->rowCount() - 1, std::max(0, currentIndex().column())));
}

void DataGrid::bestFit()
{
    resizeColumnsToContents();
}

int DataGrid::widthForText(const QString &text) const
{
    // What the style asks for a cell of this grid holding the text, as fitting a column to its
    // contents measures it (margins and the font the cells are drawn with), and the grid line.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    // One pixel is added for the grid line when the grid is shown.
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() + (showGrid() ? 1 : 0);
}

void DataGrid::widenColumn(int column, int width)
{
    QHeaderView *header = horizontalHeader();
    // Never shrinks a column. Out-of-range, hidden and already wide enough columns are left alone.
    if (column < 0 || column >= header->count() || header->isSectionHidden(column) || header->sectionSize(column) >= width)
        return;
    header->resizeSection(column, width);
}

void DataGrid::fitColumnToCaption(const QString &column)
{
    m_captionFitted.insert(column.toUpper());
    fitCaptions();
}

void DataGrid::fitCaptions()
{
    for (const QString &key : std::as_const(m_captionFitted)) {
        const int column = columnOf(key);
        const auto kept = m_kept.columns.constFind(key);
        // A caption fit applies only when the kept layout holds no positive width for that column,
        // so stored widths win.
        if (column >= 0 && (kept == m_kept.columns.cend() || kept->width <= 0))
            widenColumn(column, horizontalHeader()->sectionSizeHint(column));
    }
}

void DataGrid::sortByValue(int column, Qt::SortOrder order)
{
    if (!m_set || !isColumnSortable(column))
        return;
    m_model->sort(column, order);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
}

void DataGrid::clearSorting()
{
    if (!m_set)
        return;
    m_model->sort(-1);
    horizontalHeader()->setSortIndicatorShown(false);
}

QString DataGrid::columnKey(int column) const
{
    // Out of range or without a set the key is empty, which callers take as no column.
    return m_set && column >= 0 && column < m_set->columnCount() ? m_set->columnName(column).toUpper() : QString();
}

void DataGrid::setColumnSummary(int column, SummaryKind kind)
{
    const QString key = columnKey(column);
    if (key.isEmpty())
        return;
    // Removing the entry rather than storing None keeps the column from counting toward showing
    // the footer.
    if (kind == SummaryKind::None)
        m_summaries.remove(key);
    else
        m_summaries.insert(key, kind);
    summariesChanged();
}

SummaryKind DataGrid::columnSummary(int column) const
{
    return m_summaries.value(columnKey(column), SummaryKind::None);
}

QString DataGrid::summaryText(int column) const
{
    // A cached text is returned until rows, data or summary settings change.
    const auto kept = m_summaryTexts.constFind(column);
    if (kept != m_summaryTexts.cend())
        return *kept;
    const SummaryKind kind = columnSummary(column);
    QVariant value;
    if (m_set && column >= 0 && column < m_set->columnCount()) {
        auto summary = m_runningSummaries.find(column);
        // Built on first request over the records in their current view order. The rowsInserted
        // handler keeps it current afterwards.
        if (summary == m_runningSummaries.end()) {
            summary = m_runningSummaries.emplace(column, RunningSummary(*m_set, column, kind)).first;
            for (int record : m_set->viewOrder())
                summary->second.add(record);
        }
        value = summary->second.value();
    }
    QString text;
    // Formatting, in order: no value gives empty text; counts are whole numbers; a column delegate
    // formats the value when it has one. Money and averages get two decimals, so 3.14159 shows as
    // "3.14", and other doubles get up to 15 significant digits. Anything else goes through the
    // grid's delegate.
    if (value.isNull())
        text = QString();
    else if (kind == SummaryKind::Count)
        text = locale().toString(value.toLongLong());
    else if (auto *editor = qobject_cast<QStyledItemDelegate *>(itemDelegateForColumn(column)))
        text = editor->displayText(value, locale());
    else if (value.typeId() == QMetaType::Double)
        text = m_set->columnKind(column) == db::FieldKind::Money || kind == SummaryKind::Average
                   ? locale().toString(value.toDouble(), 'f', 2)
                   : locale().toString(value.toDouble(), 'g', 15);
    else if (auto *cells = qobject_cast<QStyledItemDelegate *>(itemDelegate()))
        text = cells->displayText(value, locale());
    else
        text = value.toString();
    m_summaryTexts.insert(column, text);
    return text;
}

Qt::Alignment DataGrid::summaryAlignment(int column) const
{
    // Counts are right-aligned even on text columns.
    const bool number = columnSummary(column) == SummaryKind::Count
                        || (m_set && column >= 0 && column < m_set->columnCount()
                            && db::isNumericKind(m_set->columnKind(column)));
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

bool DataGrid::isFooterShown() const
{
    for (auto it = m_summaries.cbegin(); it != m_summaries.cend(); ++it) {
        // Only summaries for columns present in the current set show the footer; one for an absent
        // column does not.
        if (columnOf(it.key()) >= 0)
            return true;
    }
    return false;
}

void DataGrid::summariesChanged()
{
    m_runningSummaries.clear();
    m_summaryTexts.clear();
    // The footer's height may change, so the geometries are laid out again.
    updateGeometries();
    m_footer->update();
}

void DataGrid::setColumnFilter(int column, const QString &text)
{
    const QString key = columnKey(column);
    // Clearing a filter is always allowed; a non-empty filter is refused on a column marked as not
    // sortable.
    if (key.isEmpty() || (!text.isEmpty() && !isColumnSortable(column)))
        return;
    if (text.isEmpty())
        m_filters.remove(key);
    else
        m_filters.insert(key, text);
    // The set applies the filter, while m_filters keeps its text for layouts and reapplying.
    m_set->setColumnFilter(column, text);
}

QString DataGrid::columnFilter(int column) const
{
    return m_filters.value(columnKey(column));
}

void DataGrid::clearColumnFilters()
{
    m_filters.clear();
    applyColumnFilters();
}

void DataGrid::applyColumnFilters()
{
    // Each change resets the view, and the reset brings the kept layout back; so the columns are
    // read by number again on every step.
    for (int column = 0; m_set && column < m_set->columnCount(); ++column)
        m_set->setColumnFilter(column, m_filters.value(columnKey(column)));
}

void DataGrid::showColumnChooser()
{
    // One chooser per grid: an open one is reused, and it is deleted when closed.
    auto *chooser = findChild<GridColumnChooser *>();
    if (!chooser) {
        chooser = new GridColumnChooser(*this);
        chooser->setAttribute(Qt::WA_DeleteOnClose);
    }
    chooser->show();
    chooser->raise();
}

void DataGrid::updateGeometries()
{
    // Placing the footer changes the viewport's size, which asks for the geometries again: that
    // request is served by the pass under way, repeated while the scroll bars come or go.
    if (m_placingFooter)
        return;
    m_placingFooter = true;
    // A pass that changes the viewport width, when a scroll bar appears or goes, is followed by
    // another, up to three in all.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize before = viewport()->size();
        QTableView::updateGeometries();
        placeFooter();
        if (viewport()->width() == before.width())
            break;
    }
    m_placingFooter = false;
}

// Under the rows: the note of a stopped filter, when there is one, then the footer of summaries.
void DataGrid::placeFooter()
{
    if (!m_footer)
        return;
    // Without filter progress the note takes no room.
    const int note = m_filterProgress ? m_filterProgress->roomBelowTheRows() : 0;
    const bool footerShown = isFooterShown();
    const int height = footerShown ? m_footer->sizeHint().height() : 0;
    QMargins margins = viewportMargins();
    // Margins are set only when they differ, since each change asks for another geometry pass.
    if (margins.bottom() != note + height) {
        margins.setBottom(note + height);
        setViewportMargins(margins);
    }
    fitRowHeader();
    // The scroll range is recalculated only when something takes room below the rows.
    if (note + height > 0)
        fitVerticalRange();
    const QRect cells = viewport()->geometry();
    if (m_filterProgress)
        m_filterProgress->place(cells);
    if (!footerShown) {
        m_footer->hide();
        return;
    }
    // The footer goes just under the cells, below the note.
    m_footer->setGeometry(cells.left(), cells.bottom() + 1 + note, cells.width(), height);
    m_footer->show();
    m_footer->update();
}

void DataGrid::fitRowHeader()
{
    // Scrolling to the last row measures the row header's viewport. The header is hidden, and a
    // hidden widget lays out its viewport only when shown, so it is sized here.
    QHeaderView *rows = verticalHeader();
    const QRect cells = viewport()->geometry();
    rows->setGeometry(rows->x(), cells.top(), rows->width(), cells.height());
    rows->viewport()->resize(rows->size());
}

void DataGrid::fitVerticalRange()
{
    // The table measured its scroll range for the viewport without the footer.
    QScrollBar *bar = verticalScrollBar();
    QHeaderView *rows = verticalHeader();
    const int available = viewport()->height();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        bar->setPageStep(available);
        // Per pixel, the range is the rows' total height minus the visible height.
        bar->setRange(0, std::max(0, rows->length() - available));
        return;
    }
    int fitting = 0;
    // Counts the whole rows that fit, from the last visible row upward: with rows of 20 pixels and
    // 70 available, three fit.
    for (int used = 0, visual = rows->count() - 1; visual >= 0; --visual) {
        const int row = rows->logicalIndex(visual);
        if (rows->isSectionHidden(row))
            continue;
        used += rows->sectionSize(row);
        if (used > available)
            break;
        ++fitting;
    }
    // At least one, so the page step is never zero.
    fitting = std::max(fitting, 1);
    bar->setPageStep(fitting);
    // With 100 shown rows and 3 fitting, the bar runs from 0 to 97.
    bar->setRange(0, std::max(0, rows->count() - rows->hiddenSectionCount() - fitting));
    // At the bottom, the last row is aligned with the bottom edge of the reduced viewport.
    if (bar->value() == bar->maximum() && bar->maximum() > 0) {
        rows->setOffsetToLastSection();
        viewport()->update();
    }
}

GridLayout DataGrid::currentLayout() const
{
    GridLayout layout;
    if (!m_set)
        return layout;
    const QHeaderView *header = horizontalHeader();
    for (int column = 0; column < m_set->columnCount() && column < header->count(); ++column) {
        GridLayout::Column stored;
        // Stored positions are visual indexes, so columns moved by dragging keep their place.
        stored.position = header->visualIndex(column);
        stored.width = header->sectionSize(column);
        stored.hidden = header->isSectionHidden(column);
        const QString key = columnKey(column);
        layout.columns.insert(key, stored);
        if (m_summaries.contains(key))
            layout.summaries.insert(key, m_summaries.value(key));
        if (m_filters.contains(key))
            layout.filters.insert(key, m_filters.value(key));
    }
    // The sort column is stored by name, so it still matches after columns change order.
    if (m_set->sortColumn() >= 0 && m_set->sortColumn() < m_set->columnCount()) {
        layout.sortColumn = m_set->columnName(m_set->sortColumn());
        layout.sortOrder = m_set->sortOrder();
    }
    return layout;
}

void DataGrid::applyLayout(const GridLayout &layout)
{
    // The layout is kept even when the set has no columns yet; columnsReset applies it once
    // columns exist.
    m_kept = layout;
    m_summaries = layout.summaries;
    m_filters = layout.filters;
    if (!m_set || m_set->columnCount() == 0)
        return;
    QHeaderView *header = horizontalHeader();
    QList<QPair<int, int>> order;   // stored position, logical column
    for (int column = 0; column < m_set->columnCount() && column < header->count(); ++column) {
        const auto found = layout.columns.constFind(columnKey(column));
        // Columns missing from the layout keep their width and visibility and end up after the
        // listed ones.
        if (found == layout.columns.cend())
            continue;
        // A stored width of zero or less leaves the current width.
        if (found->width > 0)
            header->resizeSection(column, found->width);
        header->setSectionHidden(column, found->hidden);
        order.append({found->position, column});
    }
    // Sorting by stored position and placing at 0, 1, 2 closes any gaps. With stored positions 5
    // for column 0 and 2 for column 1, column 1 goes first and column 0 second.
    std::sort(order.begin(), order.end());
    int target = 0;
    for (const auto &[position, column] : order)
        header->moveSection(header->visualIndex(column), target++);
    const int sortColumn = layout.sortColumn.isEmpty() ? -1 : m_set->columnIndex(layout.sortColumn);
    // The set is sorted again only when its current sort differs from the stored one.
    if (sortColumn >= 0 && (m_set->sortColumn() != sortColumn || m_set->sortOrder() != layout.sortOrder))
        sortByValue(sortColumn, layout.sortOrder);
    applyColumnFilters();
    summariesChanged();
}

bool DataGrid::restoreLayout(const QString &iniPath, const QString &section)
{
    const text::IniFile ini = text::IniFile::load(iniPath);
    GridLayout layout;
    for (const QString &key : ini.keys(section)) {
        GridLayout::Column column;
        // Each key is checked against all three prefixes, and values that fail to parse are
        // skipped.
        if (key.startsWith(ColumnKeyPrefix, Qt::CaseInsensitive) && readColumn(ini.value(section, key), column))
            layout.columns.insert(key.mid(ColumnKeyPrefix.size()).toUpper(), column);
        const QString summarised = keyedColumn(key, SummaryKeyPrefix);
        const SummaryKind kind = summaryKindFromName(ini.value(section, key));
        if (!summarised.isEmpty() && kind != SummaryKind::None)
            layout.summaries.insert(summarised, kind);
        const QString filtered = keyedColumn(key, FilterKeyPrefix);
        const QString filter = unquoted(ini.value(section, key));
        if (!filtered.isEmpty() && !filter.isEmpty())
            layout.filters.insert(filtered, filter);
    }
    layout.sortColumn = ini.value(section, SortColumnKey);
    // Any value other than "Descending", in any case, means ascending, and so does a missing
    // value.
    layout.sortOrder = ini.value(section, SortOrderKey).compare(QLatin1String("Descending"), Qt::CaseInsensitive) == 0
                           ? Qt::DescendingOrder
                           : Qt::AscendingOrder;
    // An empty section leaves the grid unchanged and reports false.
    if (layout.isEmpty())
        return false;
    applyLayout(layout);
    return true;
}

bool DataGrid::storeLayout(const QString &iniPath, const QString &section) const
{
    // A locked file is not written, and false is returned.
    if (isLayoutFileLocked(iniPath))
        return false;
    // The existing file is loaded so other sections and keys survive the save.
    text::IniFile ini = text::IniFile::load(iniPath);
    const GridLayout layout = currentLayout();
    for (auto it = layout.columns.cbegin(); it != layout.columns.cend(); ++it) {
        ini.setValue(section, ColumnKeyPrefix + it.key(), columnText(it.value()));
        ini.setValue(section, SummaryKeyPrefix + it.key(),
                     summaryKindName(layout.summaries.value(it.key(), SummaryKind::None)));
        ini.setValue(section, FilterKeyPrefix + it.key(), quoted(layout.filters.value(it.key())));
    }
    ini.setValue(section, SortColumnKey, layout.sortColumn);
    ini.setValue(section, SortOrderKey,
                 layout.sortOrder == Qt::DescendingOrder ? QStringLiteral("Descending") : QStringLiteral("Ascending"));
    return ini.save(iniPath);
}

} // namespace parvela::ui
