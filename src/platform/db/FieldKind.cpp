/*
 * Maps a column's declared type text to a FieldKind with a text size and an auto-increment flag,
 * and turns loose QVariant values into the single in-memory type each kind uses. fieldMetaType
 * names that type per kind, and toFieldValue builds on it so that every result, null or not,
 * carries it.
 */
#include "platform/db/FieldKind.h"

#include "platform/db/SqlDates.h"

#include <QRegularExpression>

namespace parvela::db {

DeclaredType declaredTypeKind(const QString &declaredType)
{
    // Splits the text into a name made of letter words, an optional bracketed size whose second
    // number is dropped, and the rest; "decimal(10, 2) not null" gives DECIMAL, 10 and "NOT NULL".
    static const QRegularExpression shape(QStringLiteral(R"(^\s*([A-Za-z_]+(?:\s+[A-Za-z_]+)*)?\s*(?:\(\s*(\d+)(?:\s*,\s*\d+)?\s*\))?\s*(.*)$)"));
    const auto match = shape.match(declaredType);
    QString name = match.captured(1).toUpper().simplified();
    // UNSIGNED and ZEROFILL come off only when they belong to the name words, as in "int
    // unsigned"; after a size they sit in the tail.
    name.remove(QLatin1String(" UNSIGNED")).remove(QLatin1String(" ZEROFILL"));
    const int size = match.captured(2).toInt();
    const QString tail = match.captured(3).toUpper();
    DeclaredType result;
    // Either the name or the tail can mark it, so both "int(11) auto_increment" and "counter"
    // count.
    result.autoIncrement = name.contains(QLatin1String("COUNTER")) || name.contains(QLatin1String("AUTOINCREMENT"))
                           || tail.contains(QLatin1String("AUTO_INCREMENT"));
    auto is = [&](std::initializer_list<const char *> names) {
        for (const char *n : names) {
            if (name == QLatin1String(n))
                return true;
        }
        return false;
    };
    // Order matters: a sized TEXT(n) is bounded text and only an unsized TEXT reaches the memo
    // list; TINYINT(1) is taken as boolean before the integer list sees TINYINT.
    if (is({"VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "CHARACTER", "VARYING CHARACTER", "CHARACTER VARYING",
            "STRING", "TEXT"})
        && size > 0) {
        result.kind = FieldKind::Text;
        result.size = size;
    } else if (is({"TEXT", "MEMO", "LONGTEXT", "MEDIUMTEXT", "TINYTEXT", "CLOB", "NTEXT", "LONGCHAR"})) {
        result.kind = FieldKind::Memo;
    } else if (is({"DATETIME", "DATE", "TIMESTAMP", "TIME"})) {
        result.kind = FieldKind::DateTime;
    } else if (is({"BIT", "BOOLEAN", "BOOL", "YESNO", "LOGICAL"}) || (name == QLatin1String("TINYINT") && size == 1)) {
        result.kind = FieldKind::Boolean;
    } else if (is({"DOUBLE", "DOUBLE PRECISION", "FLOAT", "REAL", "DECIMAL", "NUMERIC", "NUMBER", "SINGLE"})) {
        result.kind = FieldKind::Float;
    } else if (is({"MONEY", "CURRENCY"})) {
        result.kind = FieldKind::Money;
    } else if (is({"BIGINT"})) {
        result.kind = FieldKind::LargeInt;
    } else if (is({"INTEGER", "INT", "SMALLINT", "TINYINT", "MEDIUMINT", "LONG", "SHORT", "BYTE", "COUNTER",
                   "AUTOINCREMENT", "INTEGER AUTOINCREMENT"})) {
        result.kind = FieldKind::Integer;
    } else if (is({"BLOB", "LONGBLOB", "MEDIUMBLOB", "TINYBLOB", "IMAGE", "LONGBINARY", "BINARY", "VARBINARY",
                   "OLEOBJECT", "GENERAL"})) {
        result.kind = FieldKind::Blob;
    } else {
        // Unknown names still keep the parsed size, so "uuid(36)" reads as text of 36 characters.
        result.kind = FieldKind::Text;
        result.size = size;
    }
    return result;
}

bool isTextKind(FieldKind kind)
{
    return kind == FieldKind::Text || kind == FieldKind::Memo;
}

bool isNumericKind(FieldKind kind)
{
    return kind == FieldKind::Float || kind == FieldKind::Money || kind == FieldKind::Integer
           || kind == FieldKind::LargeInt;
}

QMetaType fieldMetaType(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return QMetaType(QMetaType::QString);
    case FieldKind::DateTime:
        return QMetaType(QMetaType::QDateTime);
    case FieldKind::Boolean:
        return QMetaType(QMetaType::Bool);
    case FieldKind::Float:
    case FieldKind::Money:
        return QMetaType(QMetaType::Double);
    case FieldKind::Integer:
    case FieldKind::LargeInt:
        return QMetaType(QMetaType::LongLong);
    case FieldKind::Blob:
        return QMetaType(QMetaType::QByteArray);
    }
    // Reached only for a value outside the enumerators.
    return QMetaType(QMetaType::QString);
}

QVariant toFieldValue(FieldKind kind, const QVariant &value)
{
    // A null of the kind's own type, so callers can still read the field's type from it.
    const QVariant null(fieldMetaType(kind));
    if (!value.isValid() || value.isNull())
        return null;
    bool ok = true;
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return value.toString();
    case FieldKind::DateTime: {
        const QDateTime dt = parseDateValue(value);
        return dt.isValid() ? QVariant(dt) : null;
    }
    case FieldKind::Boolean: {
        // Only strings are tested for true, false and blank; any other value, or a string such as
        // "1", goes on to the number test below.
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed().toLower();
            if (text == QLatin1String("true"))
                return true;
            if (text == QLatin1String("false") || text.isEmpty())
                return false;
        }
        const qlonglong n = value.toLongLong(&ok);
        // Numbers count as true when non-zero; values that are not numbers fall back on QVariant's
        // own toBool.
        return ok ? QVariant(n != 0) : QVariant(value.toBool());
    }
    case FieldKind::Float:
    case FieldKind::Money: {
        const double d = value.toDouble(&ok);
        return ok ? QVariant(d) : null;
    }
    case FieldKind::Integer:
    case FieldKind::LargeInt: {
        qlonglong n = value.toLongLong(&ok);
        // A decimal text such as "3.7" fails as an integer, is read as a double and is cut toward
        // zero to 3.
        if (!ok) {
            const double d = value.toDouble(&ok);
            n = qlonglong(d);
        }
        return ok ? QVariant(n) : null;
    }
    case FieldKind::Blob:
        return value.toByteArray();
    }
    return null;
}

} // namespace parvela::db
