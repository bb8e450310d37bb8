#pragma once

#include "platform/db/DatabaseChangeMark.h"
#include "platform/db/TextIndexFill.h"

#include <QString>
#include <optional>

namespace parvela::db {

// The state of a text index as last read, read again only when the database may have changed
// since (a commit on any connection, the connection opened again, a transaction under way; see
// DatabaseChangeMark): a search asks before each statement, and reading the catalogue for the
// answer costs more than a search for a text found nowhere. Any connection may be asked about;
// the answer kept is that of the last one.
class TextIndexStateCache {
public:
    TextIndexState state(const Database &db, const QString &index);

private:
    struct Known {
        QString index;
        DatabaseChangeMark mark;
        TextIndexState state = TextIndexState::Absent;
    };
    std::optional<Known> m_known;
};

} // namespace parvela::db
