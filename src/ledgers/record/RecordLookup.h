#pragma once

#include "core/WindowContext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantHash>

class QComboBox;
class RecordFieldWatch;

namespace parvela::db {
class RecordSet;
}

// A drop-down over one of the data module's look-up queries, bound to a field of the edited record
// by key: it lists one column of the query's rows (and an empty line for none), shows the row whose
// key the field holds, and writes the key of the row the person chooses (null for the empty line).
class RecordLookup : public QObject {
    Q_OBJECT
public:
    RecordLookup(QComboBox *combo, const WindowContext &context, const QString &queryName, const QString &keyColumn, const QString &listColumn,
                 QObject *parent = nullptr);

    // The record and field the chosen key goes to; shows the field's value.
    void setRecord(parvela::db::RecordSet *record, const QString &field);
    // Reads the query again (rows added elsewhere) and shows the field's value.
    void reload();
    // Shows the field's value.
    void refresh();
    // The row of the key the field holds, by column name (empty when none).
    QVariantHash chosenRow() const;
    QComboBox *combo() const { return m_combo; }

signals:
    // The person chose a row, or the empty line, and its key is in the field.
    void chosen();

private:
    void choose(int index);
    int indexOfKey(const QVariant &key) const;

    QComboBox *m_combo;
    WindowContext m_context;
    QString m_queryName;
    QString m_keyColumn;
    QString m_listColumn;
    RecordFieldWatch *m_watch;
    QList<QVariantHash> m_rows;   // by column name
    bool m_showing = false;
};
