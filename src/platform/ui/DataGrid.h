#pragma once

#include "platform/ui/GridSummary.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTableView>
#include <map>

namespace parvela::db {
class BrowseModel;
class BrowseSet;
} // namespace parvela::db

namespace parvela::ui {

class EditorItem;
class GridFilterProgress;
class GridFooter;

// What a grid keeps of its layout between runs: the columns by name (their order, width and
// whether they show), the sort, the footer's summaries and the column filters.
struct GridLayout {
    struct Column {
        int position = 0;
        int width = 0;
        bool hidden = false;
    };
    QHash<QString, Column> columns;   // by upper-case column name
    QString sortColumn;               // empty: the data order
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    QHash<QString, SummaryKind> summaries;   // by upper-case column name, only kinds other than None
    QHash<QString, QString> filters;         // by upper-case column name, only texts that are not empty
    bool isEmpty() const { return columns.isEmpty() && sortColumn.isEmpty() && summaries.isEmpty() && filters.isEmpty(); }
};

// A read-only grid over a browse set: one column per field (captions and cell editors from
// editor items may be given per column), whole rows selected, sorted by value through the header.
// Its focused row is the set's current record. Under the cells a footer shows the summary chosen
// per column over the rows in view; it shows only while some column has one. A right click on the
// header or the footer opens the standard menus. Its layout is kept in an INI file under a section
// named by the window and the view, so windows never share one.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setBrowseSet(db::BrowseSet *set);
    db::BrowseSet *browseSet() const { return m_set; }
    db::BrowseModel *browseModel() const { return m_model; }

    void setColumnCaption(const QString &column, const QString &caption);
    // The column's cells are drawn and edited by the item (the grid keeps the delegate).
    void setColumnEditor(const QString &column, EditorItem *item);
    // The column's cells are drawn by the delegate, also after the rows are read anew; it takes the
    // place of the column's editor item. The grid owns it, and drops the one it replaces.
    void setColumnDelegate(const QString &column, QAbstractItemDelegate *delegate);
    // The logical column of a field, or -1.
    int columnOf(const QString &name) const;
    // A column whose values are not the data's own (a computed one) is neither sorted nor filtered.
    void setColumnSortingAndFiltering(const QString &column, bool allowed);
    bool isColumnSortable(int column) const;
    // The caption the header shows for a field (its name while it has none of its own).
    QString columnCaption(const QString &column) const;

    // The record of the focused row, or -1.
    int focusedRecord() const;
    // Focuses the row of the record (nothing when it is not in the view).
    void focusRecord(int record);
    bool isFirstRowFocused() const;
    bool isLastRowFocused() const;
    void focusFirstRow();
    void focusPriorRow();
    void focusNextRow();
    void focusLastRow();

    // Every column as wide as its caption and its widest text.
    void bestFit();
    // The width a column needs to show the text on one line.
    int widthForText(const QString &text) const;
    // Widens a shown column to the width given when it is narrower (a hidden one is left alone).
    void widenColumn(int column, int width);
    // The column is at least as wide as its header needs to show its caption, also when it comes
    // with the rows read later, unless a layout given to the grid sets its width.
    void fitColumnToCaption(const QString &column);

    // Sorts the view by the column's values; clearing gives back the data order.
    void sortByValue(int column, Qt::SortOrder order);
    void clearSorting();

    // The footer's summary of a column (a logical column; columns are kept by name).
    void setColumnSummary(int column, SummaryKind kind);
    SummaryKind columnSummary(int column) const;
    // The text the footer shows for the column: the summary as the column's cells write values.
    QString summaryText(int column) const;
    Qt::Alignment summaryAlignment(int column) const;
    bool isFooterShown() const;
    GridFooter *footer() const { return m_footer; }

    // Shows only the rows whose column holds the text, case ignored (empty: the column's filter goes).
    void setColumnFilter(int column, const QString &text);
    QString columnFilter(int column) const;
    bool hasColumnFilter() const { return !m_filters.isEmpty(); }
    void clearColumnFilters();

    // Opens the window where hidden columns are brought back.
    void showColumnChooser();

    GridLayout currentLayout() const;
    void applyLayout(const GridLayout &layout);
    // Restores the layout stored in the file under the section; false when there is none.
    bool restoreLayout(const QString &iniPath, const QString &section);
    // Stores the layout; a file that exists and may not be written is left untouched (false).
    bool storeLayout(const QString &iniPath, const QString &section) const;

protected:
    void updateGeometries() override;

private:
    void columnsReset();
    // The delegate made for the column's editor item, made once; none without an editor.
    QAbstractItemDelegate *editorDelegate(const QString &key);
    void syncCurrentRecord();
    QString columnKey(int column) const;
    void applyColumnFilters();
    void summariesChanged();
    void placeFooter();
    void fitRowHeader();
    void fitVerticalRange();
    void fitCaptions();

    db::BrowseSet *m_set = nullptr;
    db::BrowseModel *m_model = nullptr;
    QHash<QString, QString> m_captions;       // by upper-case column name
    QHash<QString, EditorItem *> m_editors;   // by upper-case column name
    QHash<QString, QAbstractItemDelegate *> m_editorDelegates;   // made for m_editors, by upper-case column name
    QHash<QString, QPointer<QAbstractItemDelegate>> m_delegates;   // by upper-case column name
    QSet<QString> m_unsortable;               // by upper-case column name
    QSet<QString> m_captionFitted;            // by upper-case column name
    GridLayout m_kept;                        // carried over a reopen of the set
    QHash<QString, SummaryKind> m_summaries;  // by upper-case column name
    QHash<QString, QString> m_filters;        // by upper-case column name
    GridFooter *m_footer = nullptr;
    GridFilterProgress *m_filterProgress = nullptr;
    mutable QHash<int, QString> m_summaryTexts;   // by logical column, until the rows change
    mutable std::map<int, RunningSummary> m_runningSummaries;   // by logical column, until rows go or change
    bool m_placingFooter = false;
};

} // namespace parvela::ui
