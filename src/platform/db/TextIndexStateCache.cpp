#include "platform/db/TextIndexStateCache.h"

namespace parvela::db {

TextIndexState TextIndexStateCache::state(const Database &db, const QString &index)
{
    const std::optional<DatabaseChangeMark> mark = databaseChangeMark(db);
    if (mark && m_known && m_known->mark == *mark && m_known->index == index)
        return m_known->state;
    const TextIndexState state = textIndexState(db, index);
    // The mark read before the state: a commit between the two moves the next mark.
    if (mark)
        m_known = Known{index, *mark, state};
    else
        m_known.reset();
    return state;
}

} // namespace parvela::db
