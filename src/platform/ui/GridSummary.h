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

// The same summary kept as rows join the view, so that a load adds each row once instead of
// reading every row again for each piece that arrives.
class RunningSummary {
public:
    RunningSummary(const db::BrowseSet &set, int column, SummaryKind kind);
    void add(int record);
    // As columnSummary gives it over the records added.
    QVariant value() const;

private:
    bool isBetter(int record) const;

    const db::BrowseSet *m_set;
    int m_column;
    SummaryKind m_kind;
    bool m_applies = false;   // the kind takes the column's values
    qint64 m_count = 0;
    double m_sum = 0, m_compensation = 0;   // compensated, so the order the rows come in does not show
    qint64 m_integerSum = 0;
    int m_best = -1;
    QString m_bestText;   // of a text column, the best record's
};

} // namespace parvela::ui
