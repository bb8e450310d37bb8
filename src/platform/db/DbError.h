#pragma once

#include <QSqlError>
#include <QString>

#include "platform/system/ShownFailure.h"

namespace parvela::db {

// What kind of refusal a database error is, so that callers can tell a duplicate key (which the
// editing pipeline answers with a new key) from everything else.
enum class DbErrorKind {
    Other,
    OpenFailed,      // the connection could not be made, or the file is no database
    NoDriver,        // a database type this build has no driver for
    DuplicateKey,    // a unique or primary key refused the row
    NotFound,        // an UPDATE or DELETE touched no row
    ValueTooLong,    // a text longer than its column
    Busy,            // locked by another connection, deadlock or lock wait time-out
    Syntax,          // the statement could not be prepared
    MissingValue,    // a post refused before any SQL: a required field is empty
    ConnectionLost,  // the server stopped answering or the connection to it broke
};

class DbError : public system::ShownFailure {
public:
    DbError(DbErrorKind kind, const QString &message, const QString &nativeCode = {});

    // Classifies a driver error by the back end's native code and text.
    static DbError fromSql(const QSqlError &error, const QString &context = {});

    DbErrorKind kind() const { return m_kind; }
    QString nativeCode() const { return m_nativeCode; }
    bool isDuplicateKey() const { return m_kind == DbErrorKind::DuplicateKey; }

private:
    DbErrorKind m_kind;
    QString m_nativeCode;
};

} // namespace parvela::db
