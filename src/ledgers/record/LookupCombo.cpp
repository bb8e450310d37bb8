/*
 * A read-only combo box that keeps the rows of a named query as hashes under upper-cased column
 * names, with an empty item first. reload reads the rows and rebuilds the items, each carrying its
 * key as item data; keyValue, setKeyValue and row all find an item by comparing keys as strings.
 */
#include "ledgers/record/LookupCombo.h"

#include <QSqlQuery>
#include <QSqlRecord>

LookupCombo::LookupCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
}

void LookupCombo::setSource(const WindowContext &context, const QString &queryName, const QString &keyField,
                            const QString &listField)
{
    m_context = context;
    m_queryName = queryName;
    m_keyField = keyField;
    m_listField = listField;
}

void LookupCombo::reload()
{
    const QVariant shown = keyValue();
    m_rows.clear();
    if (!m_queryName.isEmpty()) {
        QSqlQuery query = m_context.openQuery(m_queryName);
        while (query.next()) {
            const QSqlRecord record = query.record();
            QVariantHash row;
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i).toUpper(), record.value(i));
            m_rows.append(row);
        }
    }
    const QSignalBlocker quiet(this);
    clear();
    // Item 0 is the empty item, so row i of m_rows is item i+1, and row() subtracts one.
    addItem(QString());
    for (const QVariantHash &row : std::as_const(m_rows))
        addItem(row.value(m_listField.toUpper()).toString(), row.value(m_keyField.toUpper()));
    setKeyValue(shown);
}

QVariant LookupCombo::keyValue() const
{
    return currentIndex() > 0 ? itemData(currentIndex()) : QVariant();
}

void LookupCombo::setKeyValue(const QVariant &key)
{
    const QSignalBlocker quiet(this);
    setCurrentIndex(std::max(indexOfKey(key), 0));
}

QVariantHash LookupCombo::row(const QVariant &key) const
{
    const int index = indexOfKey(key);
    return index > 0 ? m_rows.value(index - 1) : QVariantHash();
}

int LookupCombo::indexOfKey(const QVariant &key) const
{
    if (key.isNull() || key.toString().isEmpty())
        return -1;
    for (int i = 1; i < count(); ++i) {
        if (itemData(i).toString() == key.toString())
            return i;
    }
    return -1;
}
