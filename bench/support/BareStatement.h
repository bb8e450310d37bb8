#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace parvela::bench {

// What one reading of a statement went through.
struct RowsRead {
    qint64 rows = 0;
    qint64 bytes = 0;   // 8 a number, the length of a text or a blob
};

// The reference of the loads: every row of a statement read on a plain connection, each column by
// its type, as the tightest reader of the same rows would. Each reading prepares the statement
// anew and steps it to the end.
class BareStatement {
public:
    // On a read-only connection of its own to the file, open while the object lives.
    BareStatement(const QString &file, const QString &sql);
    // On a connection already open, which stays the caller's.
    BareStatement(sqlite3 *handle, const QString &sql);
    ~BareStatement();
    BareStatement(const BareStatement &) = delete;
    BareStatement &operator=(const BareStatement &) = delete;

    RowsRead readEveryRow();

private:
    sqlite3 *m_handle = nullptr;
    bool m_ownsHandle = false;
    QByteArray m_sql;
};

} // namespace parvela::bench
