#pragma once

#include "platform/db/FieldBinder.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;

namespace parvela::db {
class RecordSet;
} // namespace parvela::db

// The editors of a record window and the fields they show (plain editors, look-ups and groups of
// choices), bound to the record the window is given by its list the first time it is shown.
class RecordEditors {
public:
    RecordEditors();
    ~RecordEditors();

    void add(QWidget *editor, const QString &field);
    void addLookup(QComboBox *combo, const QString &field, parvela::db::FieldBinder::Lookup lookup);
    void addChoices(QWidget *group, const parvela::db::FieldBinder::Choices &choices, const QString &field);
    // Told of every change the person makes in an editor, once the field holds it.
    void setEditedHandler(std::function<void(QWidget *editor)> handler) { m_edited = std::move(handler); }
    // Binds the editors to the record (once), then shows its current row.
    void show(parvela::db::RecordSet *record);
    // The binding, once shown on a record (look-ups are reloaded and read through it); else null.
    parvela::db::FieldBinder *binder() const { return m_binder.get(); }

private:
    struct Editor {
        QPointer<QWidget> widget;
        QString field;
        parvela::db::FieldBinder::Lookup lookup;
        parvela::db::FieldBinder::Choices choices;
    };
    void bind(const Editor &editor);

    QList<Editor> m_editors;
    std::function<void(QWidget *editor)> m_edited;
    std::unique_ptr<parvela::db::FieldBinder> m_binder;
    parvela::db::RecordSet *m_record = nullptr;
};
