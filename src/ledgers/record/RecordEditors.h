#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

namespace parvela::db {
class FieldBinder;
class RecordSet;
} // namespace parvela::db

// The plain editors of a record window and the fields they show, bound to the record the window is
// given by its list the first time it is shown.
class RecordEditors {
public:
    RecordEditors();
    ~RecordEditors();

    void add(QWidget *editor, const QString &field);
    // Binds the editors to the record (once), then shows its current row.
    void show(parvela::db::RecordSet *record);

private:
    struct Editor {
        QPointer<QWidget> widget;
        QString field;
    };
    QList<Editor> m_editors;
    std::unique_ptr<parvela::db::FieldBinder> m_binder;
    parvela::db::RecordSet *m_record = nullptr;
};
