/*
 * Calls the owner's callback whenever the watched field of a record may show a new value; one set
 * of connections is kept per record.
 */
#include "platform/db/RecordFieldWatch.h"

#include "platform/db/RecordSet.h"

using parvela::db::RecordSet;

RecordFieldWatch::RecordFieldWatch(std::function<void()> changed, QObject *parent)
    : QObject(parent), m_changed(std::move(changed))
{
}

void RecordFieldWatch::watch(RecordSet *record, const QString &field)
{
    // Watching another field of the same record keeps its connections; the callback runs at once
    // either way, and field names match case-insensitively.
    if (m_record != record) {
        if (m_record)
            disconnect(m_record, nullptr, this, nullptr);
        m_record = record;
        if (m_record) {
            connect(m_record, &RecordSet::fieldChanged, this, [this](const QString &changed) {
                if (changed.compare(m_field, Qt::CaseInsensitive) == 0)
                    m_changed();
            });
            connect(m_record, &RecordSet::currentChanged, this, [this] { m_changed(); });
            connect(m_record, &RecordSet::reloaded, this, [this] { m_changed(); });
        }
    }
    m_field = field;
    m_changed();
}

bool RecordFieldWatch::onRow() const
{
    return m_record && m_record->isOpen() && !m_record->isEmpty();
}
