#pragma once

#include <QString>
#include <QVariant>

namespace parvela::db {
class BrowseSet;
}

namespace parvela::ui {

// What a grid column's footer shows of the rows in view.
enum class SummaryKind { None, Sum, Minimum, Maximum, Count, Average };

// The name a layout file keeps for a kind, and back (an unknown name reads as None).
QString summaryKindName(SummaryKind kind);
SummaryKind summaryKindFromName(const QString &name);

// The summary of a column over the records in the set's view (what the grid shows, filtered).
// Nulls are left out of every kind; count counts the values that are not null. Sum and average
// take numeric columns only; minimum and maximum also dates and texts (texts without regard to
// case). The result has the column's own type (a double for an average, an integer for a count),
// or is null when there is nothing to summarise.
QVariant columnSummary(const db::BrowseSet &set, int column, SummaryKind kind);

} // namespace parvela::ui
