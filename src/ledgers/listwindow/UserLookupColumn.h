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

// A user look-up column of a list grid: each cell shows what the look-up lists for the key stored,
// read as the record window's drop-down reads it (ReadLookupChoices: a plain or a data packet
// list); a key the look-up does not list shows as it is. The look-up (a read-only SELECT whose "?"
// stand for the named fields of the row) runs once for each set of parameter values the cells ask
// for, not once per cell; those texts are kept until the list is read anew or one of its rows is
// saved, added or removed. A look-up that is refused or fails, or a packet that cannot be read,
// lists nothing; a refused or failed look-up is told to the person once, naming the column, after
// the drawing that ran it, and logged each time.
class UserLookupColumn : public parvela::ui::ShownCellDelegate {
    Q_OBJECT
public:
    UserLookupColumn(parvela::db::Database &database, parvela::db::BrowseSet &set, const QString &sql,
                     const QStringList &parameters, bool packetList, const QString &column, QObject *parent = nullptr);

    QString cellText(const QModelIndex &index, const QLocale &locale) const override;
    QVariant cellValue(const QModelIndex &index) const override;

private:
    // The look-up's texts by key for the row of the cell.
    const QHash<QString, QString> &listed(const QModelIndex &index) const;
    // The listed text of the cell's key, or none.
    std::optional<QString> listedText(const QModelIndex &index) const;
    // Forgets the texts read: the next cells shown read them again.
    void forget();
    // Logs why the look-up listed nothing, and tells the person the first time.
    void tellFailure(const parvela::db::DbError &error) const;

    parvela::db::Database &m_database;
    parvela::db::BrowseSet &m_set;
    QString m_sql;
    QStringList m_parameters;
    bool m_packetList;   // the choices are the rows of a data packet the SELECT gives
    QString m_column;
    mutable QHash<QString, QHash<QString, QString>> m_lists;   // by the parameters' values
    mutable bool m_told = false;
};
