#pragma once

#include "platform/db/Database.h"
#include "platform/system/LogCategories.h"

namespace parvela::db {

// Begins a transaction and rolls it back when the scope is left without commit(), an exception
// included.
class TransactionGuard {
public:
    explicit TransactionGuard(Database &database) : m_database(database) { m_database.beginTransaction(); }
    ~TransactionGuard()
    {
        if (!m_done)
            m_database.rollback();
    }
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    void commit()
    {
        m_database.commit();
        m_done = true;
    }
    void rollback() noexcept
    {
        m_database.rollback();
        m_done = true;
    }

private:
    Database &m_database;
    bool m_done = false;
};

// A savepoint inside the transaction under way: what was done since it was taken is undone when
// the scope is left without release(), an exception included, and the transaction goes on.
class SavepointGuard {
public:
    SavepointGuard(Database &database, const QString &name) : m_database(database), m_name(name)
    {
        m_database.execute(QStringLiteral("SAVEPOINT ") + m_name);
    }
    ~SavepointGuard()
    {
        if (m_released)
            return;
        try {
            m_database.execute(QStringLiteral("ROLLBACK TO ") + m_name);
            m_database.execute(QStringLiteral("RELEASE ") + m_name);
        } catch (const DbError &error) {
            // A transaction that failed outright rolls back as a whole.
            qCInfo(log::database) << "The savepoint" << m_name << "went with its transaction:" << error.message();
        }
    }
    SavepointGuard(const SavepointGuard &) = delete;
    SavepointGuard &operator=(const SavepointGuard &) = delete;

    void release()
    {
        m_database.execute(QStringLiteral("RELEASE ") + m_name);
        m_released = true;
    }

private:
    Database &m_database;
    QString m_name;
    bool m_released = false;
};

} // namespace parvela::db
