#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace parvela::db {

// What a column holds, as the editors, the search and the grids need to know it. SQLite gives
// every value its own storage class, so the kind comes from the declared type of the column.
enum class FieldKind {
    Text,       // VARCHAR(n), CHAR(n)
    Memo,       // TEXT, MEMO, LONGTEXT
    DateTime,   // DATETIME, DATE, TIMESTAMP
    Boolean,    // BIT, BOOLEAN, YESNO, TINYINT(1)
    Float,      // DOUBLE, FLOAT, REAL, DECIMAL
    Money,      // MONEY, CURRENCY
    Integer,    // INTEGER, INT, SMALLINT, COUNTER
    LargeInt,   // BIGINT
    Blob,       // BLOB, IMAGE, LONGBINARY
};

struct DeclaredType {
    FieldKind kind = FieldKind::Text;
    int size = 0;                // characters of a text column, 0 when unbounded
    bool autoIncrement = false;  // COUNTER, AUTOINCREMENT
};

// Reads a declared column type as SQLite or MariaDB spell it (case ignored). An empty or unknown
// type reads as text.
DeclaredType declaredTypeKind(const QString &declaredType);

bool isTextKind(FieldKind kind);
bool isNumericKind(FieldKind kind);

// A value converted to the type a field of that kind holds in memory: QString, QDateTime (no
// time zone), bool, qlonglong, double or QByteArray. Nulls and values that cannot be read give a
// null QVariant of that type.
QVariant toFieldValue(FieldKind kind, const QVariant &value);

// The QMetaType of a field of that kind.
QMetaType fieldMetaType(FieldKind kind);

} // namespace parvela::db
