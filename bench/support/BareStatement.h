#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace parvela::bench {

// The reference of the loads: every row of a statement read on a plain read-only connection of its
// own, each column by its type, as the tightest reader of the same rows would. Each call prepares
// the statement anew and steps it to the end; the connection stays open while the object lives.
class BareStatement {
public:
    BareStatement(const QString &file, const QString &sql);
    ~BareStatement();
    BareStatement(const BareStatement &) = delete;
    BareStatement &operator=(const BareStatement &) = delete;

    // Reads every row; returns how many there were.
    qint64 readEveryRow();

private:
    sqlite3 *m_handle = nullptr;
    QByteArray m_sql;
};

} // namespace parvela::bench
