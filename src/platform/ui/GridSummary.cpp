/*
 * Computes a grid column's footer summaries over a BrowseSet's records. columnSummary feeds every
 * record of the view order into a RunningSummary and reads its value. The constructor decides
 * once, from the column's field kind, whether the summary kind applies at all. add then folds one
 * record at a time into a count and either a float or integer sum, or into the index of the best
 * record for minimum and maximum. value turns that state into the result.
 */
#include "platform/ui/GridSummary.h"

#include "platform/db/BrowseSet.h"

#include <array>
#include <cmath>

namespace parvela::ui {

namespace {

using db::FieldKind;

struct KindName {
    SummaryKind kind;
    const char *name;
};

// The names written to layout files; minimum and maximum are stored as "Min" and "Max".
constexpr std::array<KindName, 6> KindNames{{{SummaryKind::None, "None"},
                                             {SummaryKind::Sum, "Sum"},
                                             {SummaryKind::Minimum, "Min"},
                                             {SummaryKind::Maximum, "Max"},
                                             {SummaryKind::Count, "Count"},
                                             {SummaryKind::Average, "Average"}}};

bool isFloatKind(FieldKind kind)
{
    return kind == FieldKind::Float || kind == FieldKind::Money;
}

bool isOrderedKind(FieldKind kind)
{
    return kind != FieldKind::Blob && kind != FieldKind::Boolean;
}

} // namespace

QString summaryKindName(SummaryKind kind)
{
    for (const KindName &entry : KindNames) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

SummaryKind summaryKindFromName(const QString &name)
{
    for (const KindName &entry : KindNames) {
        // Matching ignores case, so "min" reads as Minimum; "Minimum" matches no entry and reads
        // as None.
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.kind;
    }
    return SummaryKind::None;
}

QVariant columnSummary(const db::BrowseSet &set, int column, SummaryKind kind)
{
    // An out-of-range column gives a null summary.
    if (column < 0 || column >= set.columnCount())
        return {};
    RunningSummary summary(set, column, kind);
    // The records come in the set's view order, so only the rows the view holds are summarised.
    for (int record : set.viewOrder())
        summary.add(record);
    return summary.value();
}

RunningSummary::RunningSummary(const db::BrowseSet &set, int column, SummaryKind kind)
    : m_set(&set), m_column(column), m_kind(kind)
{
    const FieldKind fieldKind = set.columnKind(column);
    // None never applies. Count applies to every field kind. Sum and average apply only to numeric
    // kinds, and minimum and maximum to every kind except blobs and booleans. A kind that does not
    // apply makes every later add a no-op and value null.
    switch (kind) {
    case SummaryKind::None:
        break;
    case SummaryKind::Count:
        m_applies = true;
        break;
    case SummaryKind::Sum:
    case SummaryKind::Average:
        m_applies = db::isNumericKind(fieldKind);
        break;
    case SummaryKind::Minimum:
    case SummaryKind::Maximum:
        m_applies = isOrderedKind(fieldKind);
        break;
    }
}

void RunningSummary::add(int record)
{
    // Nulls are skipped before counting, so Count counts only the values that are not null, and
    // nulls also take no part in sums or the best value.
    if (!m_applies || m_set->isNull(record, m_column))
        return;
    ++m_count;
    const db::ColumnStore &store = m_set->store();
    const FieldKind kind = m_set->columnKind(m_column);
    if (m_kind == SummaryKind::Sum || m_kind == SummaryKind::Average) {
        if (isFloatKind(kind)) {
            // Neumaier's compensated sum.
            const double value = store.number(record, m_column);
            const double sum = m_sum + value;
            // The compensation collects the low-order part lost in each addition; for example,
            // adding 1 to 1e16 leaves the sum at 1e16 and adds 1 to the compensation, which value
            // adds back at the end.
            m_compensation += std::fabs(m_sum) >= std::fabs(value) ? (m_sum - sum) + value : (value - sum) + m_sum;
            m_sum = sum;
        } else {
            // Integer kinds are summed exactly in 64 bits, apart from the float path.
            m_integerSum += store.integer(record, m_column);
        }
    } else if ((m_kind == SummaryKind::Minimum || m_kind == SummaryKind::Maximum) && isBetter(record)) {
        m_best = record;
        if (db::isTextKind(kind))
            m_bestText = store.pool(m_column).text(store.textId(record, m_column));
    }
}

// Whether the record's value goes before the best one's (minimum) or after it (maximum); texts
// without regard to case, a text the same as the best one's never is.
bool RunningSummary::isBetter(int record) const
{
    if (m_best < 0)
        return true;
    const db::ColumnStore &store = m_set->store();
    const FieldKind kind = m_set->columnKind(m_column);
    int order = 0;
    if (isFloatKind(kind)) {
        const double x = store.number(record, m_column), y = store.number(m_best, m_column);
        order = x < y ? -1 : (y < x ? 1 : 0);
    } else if (db::isTextKind(kind)) {
        const uint32_t id = store.textId(record, m_column);
        // Equal text ids mean equal texts, which can never be better, so the string comparison is
        // skipped.
        if (id == store.textId(m_best, m_column))
            return false;
        order = QString::compare(store.pool(m_column).text(id), m_bestText, Qt::CaseInsensitive);
    } else {
        const qint64 x = store.integer(record, m_column), y = store.integer(m_best, m_column);
        order = x < y ? -1 : (y < x ? 1 : 0);
    }
    // A tie is never better, so the first record that holds the extreme value is kept.
    return m_kind == SummaryKind::Minimum ? order < 0 : order > 0;
}

QVariant RunningSummary::value() const
{
    if (!m_applies)
        return {};
    const bool floating = isFloatKind(m_set->columnKind(m_column));
    switch (m_kind) {
    case SummaryKind::None:
        return {};
    case SummaryKind::Count:
        // Count gives its number even when it is 0, unlike sum and average.
        return m_count;
    case SummaryKind::Sum:
    case SummaryKind::Average: {
        if (m_count == 0)
            return {};
        const double sum = m_sum + m_compensation;
        if (m_kind == SummaryKind::Average)
            return (floating ? sum : double(m_integerSum)) / double(m_count);
        return floating ? QVariant(sum) : QVariant(m_integerSum);
    }
    case SummaryKind::Minimum:
    case SummaryKind::Maximum:
        // The best record's value is read back from the set, so the result has the column's own
        // type.
        return m_best < 0 ? QVariant() : m_set->value(m_best, m_column);
    }
    return {};
}

} // namespace parvela::ui
