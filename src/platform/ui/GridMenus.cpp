/*
 * Builds the grid's column menus. Every action runs a small lambda on the DataGrid and carries a
 * fixed object name. The footer menu holds only the summary kinds as one exclusive, checkable
 * group. The header menu adds sorting, a summary submenu, best fit, hiding, the column chooser and
 * the column filter. Each action is enabled or disabled from the grid's state at the moment the
 * menu is built.
 */
#include "platform/ui/GridMenus.h"

#include "platform/db/BrowseSet.h"
#include "platform/text/Translate.h"
#include "platform/ui/DataGrid.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <functional>

namespace parvela::ui {

namespace {

// The summary kinds in the order the menus list them.
constexpr SummaryKind MenuKinds[] = {SummaryKind::None,    SummaryKind::Sum,   SummaryKind::Minimum,
                                     SummaryKind::Maximum, SummaryKind::Count, SummaryKind::Average};

// The lambda is connected with the menu as its context object, so the connection ends when the
// menu is destroyed.
QAction *addAction(QMenu *menu, const QString &name, const QString &caption, std::function<void()> run)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

// An exclusive QActionGroup keeps exactly one kind checked, and it starts on the kind the column
// has now.
void addSummaryActions(QMenu *menu, DataGrid &grid, int column)
{
    auto *group = new QActionGroup(menu);
    const SummaryKind current = grid.columnSummary(column);
    for (SummaryKind kind : MenuKinds) {
        // Object names come from summaryKindName, so Minimum's action is "SummaryMin", not
        // "SummaryMinimum".
        QAction *action = addAction(menu, QStringLiteral("Summary") + summaryKindName(kind), summaryKindCaption(kind),
                                    [&grid, column, kind] { grid.setColumnSummary(column, kind); });
        action->setCheckable(true);
        action->setChecked(kind == current);
        group->addAction(action);
    }
}

void askColumnFilter(DataGrid &grid, int column)
{
    // The prompt names the column by its header caption.
    const QString caption = grid.model()->headerData(column, Qt::Horizontal).toString();
    bool accepted = false;
    // The field starts with the column's current filter, so the user edits it rather than retyping
    // it.
    const QString text = QInputDialog::getText(
        &grid, text::translate(QStringLiteral("Filtrar")),
        text::translate(QStringLiteral("Mostrar las filas en las que %1 contiene:")).arg(caption), QLineEdit::Normal,
        grid.columnFilter(column), &accepted);
    // A cancelled dialog leaves the filter as it was; an accepted empty text is still passed on to
    // setColumnFilter.
    if (accepted)
        grid.setColumnFilter(column, text);
}

int visibleColumnCount(const QHeaderView *header)
{
    // Sections counted by the header minus the hidden ones.
    return header->count() - header->hiddenSectionCount();
}

} // namespace

QString summaryKindCaption(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::None:
        return text::translate(QStringLiteral("Ninguno"));
    case SummaryKind::Sum:
        return text::translate(QStringLiteral("Suma"));
    case SummaryKind::Minimum:
        return text::translate(QStringLiteral("Mínimo"));
    case SummaryKind::Maximum:
        return text::translate(QStringLiteral("Máximo"));
    case SummaryKind::Count:
        return text::translate(QStringLiteral("Cantidad"));
    case SummaryKind::Average:
        return text::translate(QStringLiteral("Promedio"));
    }
    // Reached only for a value outside the enumerators; it gives an empty caption.
    return QString();
}

QMenu *createFooterMenu(DataGrid &grid, int column, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    addSummaryActions(menu, grid, column);
    return menu;
}

QMenu *createHeaderMenu(DataGrid &grid, int column, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The same check enables both sort actions and the Filter action.
    const bool sortable = grid.isColumnSortable(column);
    addAction(menu, QStringLiteral("SortAscending"), text::translate(QStringLiteral("Orden ascendente")),
              [&grid, column] { grid.sortByValue(column, Qt::AscendingOrder); })
        ->setEnabled(sortable);
    addAction(menu, QStringLiteral("SortDescending"), text::translate(QStringLiteral("Orden descendente")),
              [&grid, column] { grid.sortByValue(column, Qt::DescendingOrder); })
        ->setEnabled(sortable);
    addAction(menu, QStringLiteral("ClearSorting"), text::translate(QStringLiteral("Quitar orden")),
              [&grid] { grid.clearSorting(); })
        ->setEnabled(grid.browseSet() && grid.browseSet()->sortColumn() >= 0);
    menu->addSeparator();
    // addMenu creates the submenu as a child of this menu, and the summary group is filled into
    // it.
    addSummaryActions(menu->addMenu(text::translate(QStringLiteral("Resumen"))), grid, column);
    menu->addSeparator();
    addAction(menu, QStringLiteral("BestFitColumn"), text::translate(QStringLiteral("Ajustar esta columna")),
              [&grid, column] { grid.resizeColumnToContents(column); });
    addAction(menu, QStringLiteral("BestFitAll"), text::translate(QStringLiteral("Ajustar todas las columnas")),
              [&grid] { grid.bestFit(); });
    menu->addSeparator();
    addAction(menu, QStringLiteral("HideColumn"), text::translate(QStringLiteral("Ocultar esta columna")),
              [&grid, column] { grid.setColumnHidden(column, true); })
        ->setEnabled(visibleColumnCount(grid.horizontalHeader()) > 1);
    addAction(menu, QStringLiteral("ColumnChooser"), text::translate(QStringLiteral("Selector de columnas")),
              [&grid] { grid.showColumnChooser(); });
    menu->addSeparator();
    addAction(menu, QStringLiteral("Filter"), text::translate(QStringLiteral("Filtrar...")),
              [&grid, column] { askColumnFilter(grid, column); })
        ->setEnabled(sortable);
    addAction(menu, QStringLiteral("ClearFilter"), text::translate(QStringLiteral("Quitar filtro")),
              [&grid] { grid.clearColumnFilters(); })
        ->setEnabled(grid.hasColumnFilter());
    return menu;
}

} // namespace parvela::ui
