#pragma once

#include "platform/ui/GridSummary.h"

class QMenu;
class QWidget;

namespace parvela::ui {

class DataGrid;

// The caption of a summary kind, as the menus show it.
QString summaryKindCaption(SummaryKind kind);

// The grid's standard menus for a column: the footer's (the summary kinds) and the header's
// (sorting, summary, best fit, hiding and the column chooser, the column filter). The menus belong
// to the parent; their actions are named for what they do.
QMenu *createFooterMenu(DataGrid &grid, int column, QWidget *parent);
QMenu *createHeaderMenu(DataGrid &grid, int column, QWidget *parent);

} // namespace parvela::ui
