#pragma once

#include "ledgers/search/SearchConditions.h"
#include "ledgers/search/TextIndex.h"
#include "platform/db/Dialect.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

class QObject;

// What the search dialog needs of the data set it searches (a list window's browse set).
class SearchDataSet {
public:
    virtual ~SearchDataSet() = default;

    // Every field, in field order.
    virtual QList<SearchField> searchFields() const = 0;
    // The [Server] Type of the connection ("MSACCESS", "MYSQL", ...) and its engine's dialect.
    virtual QString databaseType() const = 0;
    virtual parvela::db::Dialect dialect() const = 0;
    // The text index the database has for the table a browse SQL reads, if any and complete.
    virtual TextIndex textIndex(const QString &baseSql) const
    {
        Q_UNUSED(baseSql)
        return {};
    }
    // Replaces the SQL and opens the set with these bound values. A set may run the statement in
    // the background and return at once; a database error is then reported by the set itself,
    // otherwise it is thrown.
    virtual void open(const QString &sql, const QVariantList &values) = 0;
    // Calls settled once the set holds a row or has stopped loading: at once when it already has;
    // never after context is gone.
    virtual void whenSettled(QObject *context, const std::function<void()> &settled) = 0;
    // Forgets the SQL and closes the set (no rows).
    virtual void close() = 0;
    // True when the set holds no row (closed, or open and empty).
    virtual bool atEnd() const = 0;
};
