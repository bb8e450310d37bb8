/*
 * Shows and sets one field of a record through a combo box that lists a named query's rows by
 * their list column. A RecordFieldWatch holds the record and field and calls refresh back, which
 * selects the item whose key matches the field. A choice in the combo writes that row's key into
 * the field, putting the record into edit first, and emits chosen. m_showing is set while reload
 * and refresh change the combo, and choose ignores activations then.
 */
#include "ledgers/record/RecordLookup.h"

#include "platform/db/RecordFieldWatch.h"
#include "platform/db/RecordSet.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QSqlRecord>

using parvela::db::RecordSet;

RecordLookup::RecordLookup(QComboBox *combo, const WindowContext &context, const QString &queryName, const QString &keyColumn,
                           const QString &listColumn, QObject *parent)
    : QObject(parent), m_combo(combo), m_context(context), m_queryName(queryName), m_keyColumn(keyColumn),
      m_listColumn(listColumn), m_watch(new RecordFieldWatch([this] { refresh(); }, this))
{
    m_combo->setEditable(false);
    connect(m_combo, &QComboBox::activated, this, &RecordLookup::choose);
}

void RecordLookup::setRecord(RecordSet *record, const QString &field)
{
    m_watch->watch(record, field);
}

void RecordLookup::reload()
{
    m_rows.clear();
    QSqlQuery query = m_context.openQuery(m_queryName);
    while (query.next()) {
        const QSqlRecord row = query.record();
        QVariantHash values;
        for (int column = 0; column < row.count(); ++column)
            values.insert(row.fieldName(column), row.value(column));
        m_rows.append(values);
    }
    m_showing = true;
    m_combo->clear();
    m_combo->addItem(QString());
    for (const QVariantHash &row : m_rows)
        m_combo->addItem(row.value(m_listColumn).toString());
    m_showing = false;
    refresh();
}

int RecordLookup::indexOfKey(const QVariant &key) const
{
    if (key.isNull() || key.toString().isEmpty())
        return -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].value(m_keyColumn).toString().compare(key.toString(), Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void RecordLookup::refresh()
{
    if (!m_watch->onRow())
        return;
    m_showing = true;
    // An unknown or empty key gives -1 and so item 0, the empty item; row r shows as item r+1.
    m_combo->setCurrentIndex(indexOfKey(m_watch->record()->value(m_watch->field())) + 1);
    m_showing = false;
}

QVariantHash RecordLookup::chosenRow() const
{
    if (!m_watch->onRow())
        return {};
    const int row = indexOfKey(m_watch->record()->value(m_watch->field()));
    return row < 0 ? QVariantHash() : m_rows[row];
}

void RecordLookup::choose(int index)
{
    RecordSet *record = m_watch->record();
    if (m_showing || !m_watch->onRow())
        return;
    if (record->state() == parvela::db::RecordState::Browse)
        record->edit();
    // Item 0, or any index beyond the rows, clears the field to null.
    const bool none = index <= 0 || index > m_rows.size();
    record->setValue(m_watch->field(), none ? QVariant() : m_rows[index - 1].value(m_keyColumn));
    emit chosen();
}
