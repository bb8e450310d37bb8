#pragma once

#include "ledgers/search/SearchDataSet.h"

#include <QStringList>

namespace parvela::db {
class BrowseSet;
class Database;
} // namespace parvela::db

// A list's browse set as the search dialog sees it: its columns with the search class of their
// kinds, reopened with the search's statement and bound values.
class BrowseSearchDataSet : public SearchDataSet {
public:
    BrowseSearchDataSet(parvela::db::BrowseSet &set, parvela::db::Database &db) : m_set(set), m_db(db) {}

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
};
