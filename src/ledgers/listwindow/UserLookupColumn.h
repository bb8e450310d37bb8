#pragma once

#include "platform/ui/ShownCellDelegate.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace parvela::db {
class BrowseSet;
class Database;
class DbError;
} // namespace parvela::db

// A user look-up column of a list grid: each cell shows what the look-up lists for the key stored
// (the second field of the look-up's row whose first field is that key), as the record window's
// drop-down does; a key the look-up does not list shows as it is. The look-up (a read-only SELECT
// whose "?" stand for the named fields of the row) is read once for each set of parameter values,
// and again after the list is read anew, under the guard of statements that come from the company's
// data. A look-up that is refused or fails lists nothing: the person is told once, naming the
// column, after the drawing that ran it, and every failure is logged.
class UserLookupColumn : public parvela::ui::ShownCellDelegate {
    Q_OBJECT
public:
    UserLookupColumn(parvela::db::Database &database, parvela::db::BrowseSet &set, const QString &caption,
                     const QString &sql, const QStringList &parameters, QObject *parent = nullptr);

    QString cellText(const QModelIndex &index, const QLocale &locale) const override;
    QVariant cellValue(const QModelIndex &index) const override;

private:
    // The look-up's texts by key for the row of the cell.
    const QHash<QString, QString> &listed(const QModelIndex &index) const;
    // The listed text of the cell's key, or none.
    std::optional<QString> listedText(const QModelIndex &index) const;
    // Logs why the look-up listed nothing, and tells the person the first time.
    void tellFailure(const parvela::db::DbError &error) const;

    parvela::db::Database &m_database;
    parvela::db::BrowseSet &m_set;
    QString m_caption;
    QString m_sql;
    QStringList m_parameters;
    mutable QHash<QString, QHash<QString, QString>> m_lists;   // by the parameters' values
    mutable bool m_told = false;
};
