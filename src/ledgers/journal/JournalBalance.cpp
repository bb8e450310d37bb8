#include "ledgers/journal/JournalBalance.h"

#include "core/SchemaNames.h"
#include "platform/db/BrowseSet.h"
#include "platform/ui/EditorItem.h"

#include <algorithm>

using parvela::db::BrowseSet;
using Micros = KeyOrderedTotals::Micros;

namespace {

const QString &KeyColumn = schema::column::EntryKey;
const QString &AmountColumn = schema::column::Amount;
constexpr int MicroDecimals = 6;

Micros powerOfTen(int exponent)
{
    Micros value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// The exact total rounded half away from zero to that many decimals; -0 does not arise.
double roundedMoney(Micros micros, int decimals)
{
    decimals = std::clamp(decimals, 0, MicroDecimals);
    const Micros step = powerOfTen(MicroDecimals - decimals);
    const Micros magnitude = micros < 0 ? -micros : micros;
    Micros units = (magnitude + step / 2) / step;
    if (micros < 0)
        units = -units;
    if (units == 0)
        return 0.0;
    return double(static_cast<long double>(units) / static_cast<long double>(powerOfTen(decimals)));
}

} // namespace

JournalBalance::JournalBalance(BrowseSet &set, parvela::ui::EditorItem *moneyTotal, QObject *parent)
    : QObject(parent), m_set(set), m_moneyTotal(moneyTotal)
{
    connect(&set, &BrowseSet::aboutToReset, this, &JournalBalance::drop);
    connect(&set, &BrowseSet::reset, this, &JournalBalance::startAgain);
    connect(&set, &BrowseSet::rowsInserted, this, &JournalBalance::rowsInserted);
    connect(&set, &BrowseSet::rowsAboutToBeRemoved, this, &JournalBalance::rowsAboutToBeRemoved);
    connect(&set, &BrowseSet::rowChanged, this, &JournalBalance::rowChanged);
    connect(&set, &BrowseSet::loadFinished, this, [this] {
        if (m_totals.isBuilding()) {
            m_totals.finishBuild();
            m_keyOrderGeneration = m_set.dataGeneration();
            m_built = true;
        }
        if (m_visible)
            emit balancesChanged();
    });
    // The balances of a filter's rows are counted once its last row is in (or it stops); a
    // stopped filter that goes on leaves them blank again until then.
    connect(&set, &BrowseSet::filterFinished, this, [this] {
        if (m_visible)
            emit balancesChanged();
    });
    connect(&set, &BrowseSet::filterResumed, this, [this] {
        drop();
        if (m_visible)
            emit balancesChanged();
    });
}

void JournalBalance::setColumnVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    drop();
    if (visible)
        emit balancesChanged();
}

// The totals are no longer followed; their key order is kept, but for that of a load under way.
void JournalBalance::drop()
{
    m_built = false;
    if (m_totals.isBuilding()) {
        m_totals.clear();
        m_keyOrderGeneration.reset();
    }
}

// After a reset the key order still serves when the records stayed the same (a new filter).
void JournalBalance::startAgain()
{
    if (m_keyOrderGeneration != m_set.dataGeneration()) {
        m_totals.clear();
        m_keyOrderGeneration.reset();
    }
    startWithTheLoad();
}

KeyOrderedTotals::Item JournalBalance::itemOf(int record) const
{
    const parvela::db::ColumnStore &store = m_set.store();
    const uint32_t keyId = store.isNull(record, m_keyColumn) ? KeyOrderedTotals::NullKey : store.textId(record, m_keyColumn);
    const double amount = store.isNull(record, m_amountColumn) ? 0.0 : store.number(record, m_amountColumn);
    return {record, keyId, amount};
}

// The key order kept serves while the records are the same and it holds every record in view;
// else it is made anew.
bool JournalBalance::ensureBuilt()
{
    if (m_built)
        return true;
    if (!m_visible || !m_set.isOpen() || m_set.isLoading() || m_set.isFiltering() || !findColumns())
        return false;
    if (m_keyOrderGeneration != m_set.dataGeneration() || !countAgain())
        buildKeyOrder();
    m_built = true;
    return true;
}

// While the records are the same, those held are some of them: when as many are held as the set
// has, and the view shows every record, every record held counts.
bool JournalBalance::countAgain()
{
    const std::size_t records = m_set.dataOrder().size();
    if (m_set.viewOrder().size() == records && std::size_t(m_totals.heldCount()) == records) {
        m_totals.recountAll();
        return true;
    }
    return m_totals.recount(m_set.viewOrder());
}

// Every record of the set is held, so that the key order serves any filter later; those in view
// count. They are taken in data order: the order the query gave, which for the journal is by key
// (newest first), so no sort is needed unless rows were mirrored or the query changed.
void JournalBalance::buildKeyOrder()
{
    const int recordCount = m_set.store().rowCount();
    m_totals.startBuild(m_set.store().pool(m_keyColumn), recordCount);
    // The view is the data order filtered: when it holds every record, none needs looking for.
    const bool everyRecordShown = m_set.viewOrder().size() == m_set.dataOrder().size();
    std::vector<char> shown;
    if (!everyRecordShown) {
        shown.assign(std::size_t(recordCount), 0);
        for (int record : m_set.viewOrder())
            shown[std::size_t(record)] = 1;
    }
    for (int record : m_set.dataOrder()) {
        KeyOrderedTotals::Item item = itemOf(record);
        item.counted = everyRecordShown || shown[std::size_t(record)];
        m_totals.append(item);
    }
    m_totals.finishBuild();
    m_keyOrderGeneration = m_set.dataGeneration();
}

std::optional<double> JournalBalance::value(int record)
{
    if (!ensureBuilt() || !m_totals.contains(record))
        return std::nullopt;
    return roundedMoney(m_totals.total(record), m_moneyTotal ? m_moneyTotal->decimals : 2);
}

QString JournalBalance::text(int record)
{
    const std::optional<double> balance = value(record);
    return balance ? shownText(*balance) : QString();
}

QStringList JournalBalance::extremeTexts()
{
    if (!ensureBuilt() || m_totals.size() == 0)
        return {};
    const auto [lowest, highest] = m_totals.range();
    const int decimals = m_moneyTotal ? m_moneyTotal->decimals : 2;
    return {shownText(roundedMoney(lowest, decimals)), shownText(roundedMoney(highest, decimals))};
}

QString JournalBalance::shownText(double balance) const
{
    if (!m_moneyTotal)
        return {};
    const QString shown = m_moneyTotal->displayText(balance);
    // A format with fewer places than the item's decimals could still write a negative zero.
    if (isShownRed(shown)) {
        const QString zero = m_moneyTotal->displayText(0.0);
        if (QString(shown).remove(QLatin1Char('-')) == zero)
            return zero;
    }
    return shown;
}

bool JournalBalance::findColumns()
{
    m_keyColumn = m_set.columnIndex(KeyColumn);
    m_amountColumn = m_set.columnIndex(AmountColumn);
    return m_keyColumn >= 0 && m_amountColumn >= 0 && parvela::db::isTextKind(m_set.columnKind(m_keyColumn))
           && parvela::db::isNumericKind(m_set.columnKind(m_amountColumn));
}

// A load that starts from an empty view is followed row by row, so that its balances are there as
// soon as its last row is.
void JournalBalance::startWithTheLoad()
{
    if (m_visible && m_set.isLoading() && !m_set.isFiltering() && m_set.rowCount() == 0 && findColumns())
        m_totals.startBuild(m_set.store().pool(m_keyColumn));
}

// The rows a load adds come in data order (their record numbers), wherever the view places them.
void JournalBalance::followTheLoad(int firstViewRow, int lastViewRow)
{
    std::vector<int> records;
    records.reserve(std::size_t(lastViewRow - firstViewRow + 1));
    for (int row = firstViewRow; row <= lastViewRow; ++row)
        records.push_back(m_set.recordAt(row));
    if (!std::is_sorted(records.begin(), records.end()))
        std::sort(records.begin(), records.end());
    for (int record : records)
        m_totals.append(itemOf(record));
}

void JournalBalance::rowsInserted(int firstViewRow, int lastViewRow)
{
    if (m_totals.isBuilding()) {
        followTheLoad(firstViewRow, lastViewRow);
        return;
    }
    if (!m_built)
        return;
    for (int row = firstViewRow; row <= lastViewRow; ++row)
        m_totals.insert(itemOf(m_set.recordAt(row)));
    emit balancesChanged();
}

void JournalBalance::rowsAboutToBeRemoved(int firstViewRow, int lastViewRow)
{
    if (!m_built)
        return;
    for (int row = firstViewRow; row <= lastViewRow; ++row)
        m_totals.remove(m_set.recordAt(row));
    emit balancesChanged();
}

void JournalBalance::rowChanged(int viewRow)
{
    if (!m_built)
        return;
    m_totals.update(itemOf(m_set.recordAt(viewRow)));
    emit balancesChanged();
}
