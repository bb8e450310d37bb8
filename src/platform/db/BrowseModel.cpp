/*
 * Shows a BrowseSet to Qt views by forwarding each of the set's signals to the matching model
 * notification. Cells are read through the set's view order, from row to record to value.
 * Persistent indexes stay on their records across a change of order. A reset is told as a
 * whole-model reset, as a removal of every row, or not at all, chosen when the set says it is
 * about to reset and closed when it has. Header captions replace column names by upper-case name,
 * and sorting and loading are left to the set.
 */
#include "platform/db/BrowseModel.h"

#include "platform/db/BrowseSet.h"

#include <vector>

namespace parvela::db {

BrowseModel::BrowseModel(BrowseSet &set, QObject *parent) : QAbstractTableModel(parent), m_set(set)
{
    // A reset that keeps the columns takes the rows away only, so that the views keep their
    // headers (order, widths, delegates, sort indicator) as they are.
    connect(&set, &BrowseSet::aboutToReset, this, [this](bool columnsKept) {
        // The choice is kept for the reset signal, which closes whatever was begun here. With
        // columns kept and no rows there is nothing to remove, so nothing is begun.
        m_resetUnderWay = !columnsKept ? ResetUnderWay::Whole : m_set.rowCount() > 0 ? ResetUnderWay::Rows : ResetUnderWay::None;
        if (m_resetUnderWay == ResetUnderWay::Whole)
            beginResetModel();
        else if (m_resetUnderWay == ResetUnderWay::Rows)
            beginRemoveRows({}, 0, m_set.rowCount() - 1);
    });
    connect(&set, &BrowseSet::reset, this, [this] {
        if (m_resetUnderWay == ResetUnderWay::Whole)
            endResetModel();
        else if (m_resetUnderWay == ResetUnderWay::Rows)
            endRemoveRows();
        m_resetUnderWay = ResetUnderWay::None;
    });
    connect(&set, &BrowseSet::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&set, &BrowseSet::rowsInserted, this, [this] { endInsertRows(); });
    connect(&set, &BrowseSet::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&set, &BrowseSet::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&set, &BrowseSet::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    connect(&set, &BrowseSet::layoutAboutToChange, this, [this] {
        // Records are read after layoutAboutToBeChanged, while the set still holds its old order,
        // and given back before layoutChanged, so the persistent indexes move between the two
        // signals.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        rememberPersistentRecords();
    });
    connect(&set, &BrowseSet::layoutChanged, this, [this] {
        restorePersistentRecords();
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    });
}

void BrowseModel::setHeaderLabel(const QString &column, const QString &label)
{
    // Keys are upper-cased, so a label set for "name" shows for a column named "NAME"; the header
    // is refreshed only when the column exists now.
    m_labels.insert(column.toUpper(), label);
    const int c = m_set.columnIndex(column);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

int BrowseModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_set.rowCount();
}

int BrowseModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_set.columnCount();
}

QVariant BrowseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_set.rowCount())
        return {};
    const int record = m_set.recordAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant value = m_set.value(record, index.column());
        // A null cell comes back as an empty QVariant, so views draw nothing in it.
        return value.isNull() ? QVariant() : value;
    }
    case RecordRole:
        return record;
    default:
        return {};
    }
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_set.columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString name = m_set.columnName(section);
    return m_labels.value(name.toUpper(), name);
}

void BrowseModel::sort(int column, Qt::SortOrder order)
{
    m_set.sortBy(column, order);
}

bool BrowseModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_set.isLoading();
}

void BrowseModel::fetchMore(const QModelIndex &)
{
    // The set loads itself from the event loop; nothing to pull here.
}

void BrowseModel::rememberPersistentRecords()
{
    m_persistent.clear();
    m_persistentRecords.clear();
    for (const QModelIndex &index : persistentIndexList()) {
        m_persistent.append(index);
        // An index past the set's rows has no record: -1 makes it lose its place on restore.
        m_persistentRecords.append(index.row() < m_set.rowCount() ? m_set.recordAt(index.row()) : -1);
    }
}

void BrowseModel::restorePersistentRecords()
{
    if (m_persistent.isEmpty())
        return;
    // Where each record stands in the new view, found in one pass that looks the records up in a
    // mark per record rather than in a hash.
    std::vector<bool> wanted(std::size_t(m_set.store().rowCount()), false);
    // Records outside the store stay unmarked, so they find no row.
    for (int record : m_persistentRecords) {
        if (record >= 0 && std::size_t(record) < wanted.size())
            wanted[std::size_t(record)] = true;
    }
    QHash<int, int> rowOfRecord;
    for (int row = 0; row < m_set.rowCount(); ++row) {
        if (const int record = m_set.recordAt(row); wanted[std::size_t(record)])
            rowOfRecord.insert(record, row);
    }
    QModelIndexList from, to;
    for (int i = 0; i < m_persistent.size(); ++i) {
        from.append(m_persistent[i]);
        const int row = rowOfRecord.value(m_persistentRecords[i], -1);
        // For example, an index at row 3 on record 17, which now stands at row 0, moves to row 0
        // in the same column; a record no longer in the view gets an invalid index, which drops
        // it.
        to.append(row < 0 ? QModelIndex() : index(row, m_persistent[i].column()));
    }
    changePersistentIndexList(from, to);
    m_persistent.clear();
    m_persistentRecords.clear();
}

} // namespace parvela::db
