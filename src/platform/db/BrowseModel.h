#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>

namespace parvela::db {

class BrowseSet;

// The grid's view of a browse set: its view order, row by row, with fine-grained signals for the
// load and the mirror (so selection and scroll position survive) and a layout change for a sort.
// Sorting through the view sorts the set by value.
class BrowseModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The record number of a row, for the role RecordRole.
    static constexpr int RecordRole = Qt::UserRole + 1;

    explicit BrowseModel(BrowseSet &set, QObject *parent = nullptr);

    BrowseSet &browseSet() const { return m_set; }
    // A caption for a column instead of its name.
    void setHeaderLabel(const QString &column, const QString &label);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void rememberPersistentRecords();
    void restorePersistentRecords();

    // What the model tells of a reset of the set, between its two signals.
    enum class ResetUnderWay { None, Rows, Whole };

    BrowseSet &m_set;
    ResetUnderWay m_resetUnderWay = ResetUnderWay::None;
    QHash<QString, QString> m_labels;   // by upper-case column name
    QList<QPersistentModelIndex> m_persistent;
    QList<int> m_persistentRecords;
};

} // namespace parvela::db
