#pragma once

#include "platform/db/Database.h"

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

} // namespace parvela::db
