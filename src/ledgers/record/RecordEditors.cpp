/*
 * Collects editors with their fields, then binds them all through one FieldBinder made on the
 * first record shown. show makes a new binder only when the record changes, rebinding every editor
 * and forwarding its edited signal to the handler; on the same record it only refreshes.
 */
#include "ledgers/record/RecordEditors.h"

#include "platform/db/RecordSet.h"

#include <QComboBox>

RecordEditors::RecordEditors() = default;
RecordEditors::~RecordEditors() = default;

void RecordEditors::add(QWidget *editor, const QString &field)
{
    m_editors.append({editor, field, {}, {}});
}

void RecordEditors::addLookup(QComboBox *combo, const QString &field, parvela::db::FieldBinder::Lookup lookup)
{
    m_editors.append({combo, field, std::move(lookup), {}});
}

void RecordEditors::addChoices(QWidget *group, const parvela::db::FieldBinder::Choices &choices, const QString &field)
{
    m_editors.append({group, field, {}, choices});
}

void RecordEditors::bind(const Editor &editor)
{
    // An editor destroyed since it was added is skipped through its QPointer.
    if (!editor.widget)
        return;
    // A lookup with rows wins over choices; an editor with neither is bound plainly.
    if (editor.lookup.rows)
        m_binder->bindLookup(static_cast<QComboBox *>(editor.widget.data()), editor.field, editor.lookup);
    else if (!editor.choices.isEmpty())
        m_binder->bindChoices(editor.widget, editor.choices, editor.field);
    else
        m_binder->bind(editor.widget, editor.field);
}

void RecordEditors::show(parvela::db::RecordSet *record)
{
    // A null record keeps the current binding and shows nothing new.
    if (!record)
        return;
    if (record != m_record) {
        m_record = record;
        m_binder = std::make_unique<parvela::db::FieldBinder>(*record);
        for (const Editor &editor : m_editors)
            bind(editor);
        QObject::connect(m_binder.get(), &parvela::db::FieldBinder::edited, m_binder.get(), [this](QWidget *editor) {
            if (m_edited)
                m_edited(editor);
        });
    }
    m_binder->refresh();
}
