#pragma once

#include "ledgers/search/SearchDataSet.h"

#include <QStringList>

namespace parvela::db {
class BrowseSet;
class Database;
class TextIndexStateCache;
} // namespace parvela::db

namespace parvela::ui {
class DataGrid;
}

// A list's browse set as the search dialog sees it: its columns with the search class of their
// kinds, reopened with the search's statement and bound values. With the grid that shows it, the
// fields carry the grid's captions, and only the columns the grid shows that hold the data's own
// values (not a computed one) are offered. Whether the text index is complete is read from the
// database at each search, or taken from the cache given, which outlives the data set (a list
// window keeps one for all its searches).
class BrowseSearchDataSet : public SearchDataSet {
public:
    BrowseSearchDataSet(parvela::db::BrowseSet &set, parvela::db::Database &db,
                        const parvela::ui::DataGrid *grid = nullptr, parvela::db::TextIndexStateCache *indexStates = nullptr)
        : m_set(set), m_db(db), m_grid(grid), m_indexStates(indexStates)
    {
    }

    QList<SearchField> searchFields() const override;
    QString databaseType() const override;
    parvela::db::Dialect dialect() const override;
    TextIndex textIndex(const QString &baseSql) const override;
    // The statement runs in the background (BrowseSet::openInBackground).
    void open(const QString &sql, const QVariantList &values) override;
    void whenSettled(QObject *context, const std::function<void()> &settled) override;
    void close() override;
    bool atEnd() const override;

private:
    parvela::db::BrowseSet &m_set;
    parvela::db::Database &m_db;
    const parvela::ui::DataGrid *m_grid;
    parvela::db::TextIndexStateCache *m_indexStates;
};
