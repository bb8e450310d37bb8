#include "platform/ui/GridSummary.h"

#include "platform/db/BrowseSet.h"

#include <array>

namespace parvela::ui {

namespace {

using db::FieldKind;

struct KindName {
    SummaryKind kind;
    const char *name;
};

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

// Negative when record a's value comes before record b's.
int compareValues(const db::BrowseSet &set, int column, int a, int b)
{
    const db::ColumnStore &store = set.store();
    const FieldKind kind = set.columnKind(column);
    if (isFloatKind(kind)) {
        const double x = store.number(a, column), y = store.number(b, column);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (db::isTextKind(kind))
        return QString::compare(store.value(a, column).toString(), store.value(b, column).toString(),
                                Qt::CaseInsensitive);
    const qint64 x = store.integer(a, column), y = store.integer(b, column);
    return x < y ? -1 : (y < x ? 1 : 0);
}

QVariant extreme(const db::BrowseSet &set, int column, int sign)
{
    int best = -1;
    for (int record : set.viewOrder()) {
        if (set.isNull(record, column))
            continue;
        if (best < 0 || compareValues(set, column, record, best) * sign < 0)
            best = record;
    }
    return best < 0 ? QVariant() : set.value(best, column);
}

QVariant total(const db::BrowseSet &set, int column, bool average)
{
    const db::ColumnStore &store = set.store();
    const bool floating = isFloatKind(set.columnKind(column));
    double sum = 0;
    qint64 integerSum = 0;
    qint64 count = 0;
    for (int record : set.viewOrder()) {
        if (store.isNull(record, column))
            continue;
        ++count;
        if (floating)
            sum += store.number(record, column);
        else
            integerSum += store.integer(record, column);
    }
    if (count == 0)
        return {};
    if (average)
        return (floating ? sum : double(integerSum)) / double(count);
    return floating ? QVariant(sum) : QVariant(integerSum);
}

QVariant valueCount(const db::BrowseSet &set, int column)
{
    qint64 count = 0;
    for (int record : set.viewOrder())
        count += set.isNull(record, column) ? 0 : 1;
    return count;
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
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.kind;
    }
    return SummaryKind::None;
}

QVariant columnSummary(const db::BrowseSet &set, int column, SummaryKind kind)
{
    if (column < 0 || column >= set.columnCount())
        return {};
    const FieldKind fieldKind = set.columnKind(column);
    switch (kind) {
    case SummaryKind::None:
        return {};
    case SummaryKind::Count:
        return valueCount(set, column);
    case SummaryKind::Sum:
    case SummaryKind::Average:
        return db::isNumericKind(fieldKind) ? total(set, column, kind == SummaryKind::Average) : QVariant();
    case SummaryKind::Minimum:
    case SummaryKind::Maximum:
        return isOrderedKind(fieldKind) ? extreme(set, column, kind == SummaryKind::Minimum ? 1 : -1) : QVariant();
    }
    return {};
}

} // namespace parvela::ui
