#include "ledgers/record/RecordEditors.h"

#include "platform/db/FieldBinder.h"
#include "platform/db/RecordSet.h"

RecordEditors::RecordEditors() = default;
RecordEditors::~RecordEditors() = default;

void RecordEditors::add(QWidget *editor, const QString &field)
{
    m_editors.append({editor, field});
}

void RecordEditors::show(parvela::db::RecordSet *record)
{
    if (!record)
        return;
    if (record != m_record) {
        m_record = record;
        m_binder = std::make_unique<parvela::db::FieldBinder>(*record);
        for (const Editor &editor : m_editors) {
            if (editor.widget)
                m_binder->bind(editor.widget, editor.field);
        }
    }
    m_binder->refresh();
}
