#pragma once

#include <QString>
#include <QVariant>
#include <qnamespace.h>

class QAbstractItemModel;
class QAbstractItemView;
class QHeaderView;
class QModelIndex;

namespace parvela::ui {

// The column header of a table or tree view, or null for other views.
QHeaderView *columnHeader(const QAbstractItemView *view);

// Loads every row a model still holds back (a list loads its rows in slices while it shows the first).
void fetchAllRows(const QAbstractItemModel *model);

// A cell's text as the view shows it: what the column's delegate draws, so in its display format
// (a computed column's text too).
QString shownText(const QAbstractItemView *view, const QModelIndex &index);

// A cell's alignment as the view draws it: the column's delegate's, else the model's, else left
// for texts and right for numbers.
Qt::Alignment shownAlignment(const QAbstractItemView *view, const QModelIndex &index);

// The value behind a cell's shown text: the delegate's (a computed column's value), else the model's.
QVariant shownValue(const QAbstractItemView *view, const QModelIndex &index);

} // namespace parvela::ui
