#pragma once

#include "platform/db/ConnectionSpec.h"

#include <QString>

namespace parvela::db {

// What differs in the SQL text between the engines.
class Dialect {
public:
    explicit Dialect(Engine engine = Engine::Sqlite) : m_engine(engine) {}

    Engine engine() const { return m_engine; }
    bool isSqlite() const { return m_engine == Engine::Sqlite; }
    bool isMariaDb() const { return m_engine == Engine::MariaDb; }

    // An identifier quoted for the engine ("name" or `name`), embedded quotes doubled.
    QString quoteIdentifier(const QString &name) const;
    // The function that gives a text's length in characters: SQLite's built-in length (the
    // key-length indexes are made on it, and SQLite uses an index on an expression only when the
    // query repeats it), CHAR_LENGTH on MariaDB (LENGTH there counts bytes).
    QString lengthFunction() const;
    // A LIKE pattern as Jet reads it ('%' and '_' wild, every other character literal), made ready
    // to bind: MariaDB's LIKE treats a backslash as its escape character whatever the SQL mode, so
    // backslashes are doubled there.
    QString likePattern(const QString &pattern) const;

private:
    Engine m_engine;
};

} // namespace parvela::db
