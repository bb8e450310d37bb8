#pragma once

#include <QString>
#include <QVariantList>
#include "platform/system/ShownFailure.h"

namespace parvela::db {
class Database;
}

// A number held as text that does not fit a signed 32-bit integer, or is no number at all.
class CodeConversionError : public parvela::system::ShownFailure {
public:
    explicit CodeConversionError(const QString &text);
};

// The number written in digits plus one, left-padded with "0" to at least width characters;
// "" for an empty text. Throws CodeConversionError when the text is not a 32-bit number.
QString IncrementPadded(const QString &text, int width);

// The code that follows the given one: a digits-only code is incremented as a number (keeping its
// width when it starts with "0"); in a code with other characters all its digits together form one
// number, incremented with its width kept and written back into the digit positions. "" for an
// empty code and for a code without digits. Throws CodeConversionError as IncrementPadded does.
QString NextCode(const QString &code);

// Cuts a code into its trailing digits (put in front of number) and the rest (put in front of
// prefix). The two out-arguments are not cleared.
void SplitCode(const QString &code, QString &prefix, QString &number);

// The two statements NextKeyValue runs, with their bound values; the length of the first answer is
// bound as the first value of the second.
struct NextKeyStatements {
    QString longestLengthSql;
    QString greatestValueSql;
    QVariantList patternValues; // bound after the length in the second statement, alone in the first
};
NextKeyStatements BuildNextKeyStatements(const parvela::db::Database &db, const QString &table,
                                         const QString &field, const QString &pattern);

// The value that follows the greatest of the longest values of a text key column, among the rows
// whose value matches the LIKE pattern when one is given; "" for no row, for a value without digits
// and for a value whose digits do not fit. Table and field must exist; database errors are thrown.
QString NextKeyValue(const QString &table, const QString &field, const QString &pattern,
                     parvela::db::Database &db);
// The same on the given connection, or on the main window's when none is given.
QString NextKeyValue(const QString &table, const QString &field, const QString &pattern = {},
                     parvela::db::Database *connection = nullptr);
