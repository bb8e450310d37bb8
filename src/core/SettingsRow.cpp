/*
 * Keeps the settings table's row in memory as a QSqlRecord. Pending edits are held in a hash keyed
 * by column index, and readers see those edits laid over the stored values. post() writes the
 * edits with an UPDATE, or with an INSERT when the table has no row, then reads the row again.
 * Reading clears the edits and the edit mode and emits changed(). Every identifier is quoted by
 * the database dialect, and every value is bound as a parameter.
 */
#include "core/SettingsRow.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "core/Localization.h"

#include <QSqlField>
#include <QSqlQuery>

using parvela::db::Database;
using parvela::db::DbError;
using parvela::db::DbErrorKind;

namespace {

const QString SettingsTable = QStringLiteral("configuracion");
const QString KeyColumn = QStringLiteral("Codigo");
// This key is given to a new row when the writer set none.
const QString NewRowKey = QStringLiteral("1");

} // namespace

SettingsRow::SettingsRow(QObject *parent) : QObject(parent)
{
}

void SettingsRow::open(Database &database)
{
    m_database = &database;
    read();
}

void SettingsRow::close()
{
    m_database = nullptr;
    m_record = QSqlRecord();
    m_hasRow = false;
    m_editing = false;
    m_edits.clear();
    emit changed();
}

void SettingsRow::reload()
{
    if (m_database != nullptr)
        read();
}

void SettingsRow::read()
{
    // Only the first returned row is used, and any later rows are ignored. Without a row, the
    // record still carries the column names with null values, so column look-ups and edits keep
    // working.
    QSqlQuery query = m_database->run(QStringLiteral("SELECT * FROM %1").arg(m_database->dialect().quoteIdentifier(SettingsTable)));
    m_hasRow = query.next();
    m_record = query.record();
    if (!m_hasRow)
        m_record.clearValues();
    // Reading again drops any edit in progress.
    m_editing = false;
    m_edits.clear();
    emit changed();
}

int SettingsRow::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_record.count(); ++i) {
        // Names match case-insensitively and the first match wins, so "codigo" finds Codigo.
        if (m_record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool SettingsRow::hasColumn(const QString &name) const
{
    return columnIndex(name) >= 0;
}

QVariant SettingsRow::value(const QString &name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        return {};
    const auto edited = m_edits.constFind(index);
    // A pending edit wins over the stored value, even when the edit is null.
    return edited != m_edits.constEnd() ? edited.value() : m_record.value(index);
}

QString SettingsRow::text(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? QString() : v.toString();
}

int SettingsRow::integer(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? 0 : v.toInt();
}

// Access stored yes as -1; any value but 0 counts as yes.
bool SettingsRow::boolean(const QString &name) const
{
    const QVariant v = value(name);
    if (v.isNull())
        return false;
    // For text, an empty or blank value, "0" and "false" in any case read as no. Anything else,
    // such as " -1 " or "no", reads as yes.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return !(s.isEmpty() || s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    // A number is yes when it is non-zero; otherwise the value's own bool conversion decides.
    return v.toLongLong() != 0 || v.toBool();
}

QByteArray SettingsRow::blob(const QString &name) const
{
    const QVariant v = value(name);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

void SettingsRow::edit()
{
    // Edit mode needs an open row, so a closed row throws here.
    if (m_database == nullptr)
        throw DbError(DbErrorKind::Other, LocalizeText(QStringLiteral("La configuración no está abierta.")));
    m_editing = true;
}

void SettingsRow::setValue(const QString &name, const QVariant &value)
{
    if (!m_editing)
        throw DbError(DbErrorKind::Other, LocalizeText(QStringLiteral("La configuración no está en edición.")));
    const int index = columnIndex(name);
    if (index < 0)
        throw DbError(DbErrorKind::Other, LocalizeText(QStringLiteral("La tabla de configuración no tiene la columna «%1».")).arg(name));
    // Setting the same column again replaces its earlier pending value.
    m_edits.insert(index, value);
    emit changed();
}

void SettingsRow::post()
{
    // post() outside edit mode does nothing.
    if (!m_editing)
        return;
    if (m_hasRow)
        updateRow();
    else
        insertRow();
    // read() is reached only after the write succeeds. If execute throws, the edits and the edit
    // mode stay in place.
    read();
}

void SettingsRow::cancel()
{
    if (!m_editing)
        return;
    m_editing = false;
    m_edits.clear();
    emit changed();
}

// A table without a row gets its row here, keyed "1" unless the writer set another key.
void SettingsRow::insertRow()
{
    const int key = columnIndex(KeyColumn);
    // Codigo is set to "1" only when the table has that column and the writer did not set it.
    if (key >= 0 && !m_edits.contains(key))
        m_edits.insert(key, NewRowKey);
    QStringList columns;
    QStringList marks;
    QVariantList values;
    // Columns, placeholders and values are built in the same pass over the hash, so they stay
    // aligned whatever order the hash gives.
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) {
        columns << m_database->dialect().quoteIdentifier(m_record.fieldName(it.key()));
        marks << QStringLiteral("?");
        values << it.value();
    }
    m_database->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_database->dialect().quoteIdentifier(SettingsTable), columns.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", "))),
                        values);
}

void SettingsRow::updateRow()
{
    // With no edits, nothing is written, but post() still reads the row again.
    if (m_edits.isEmpty())
        return;
    QStringList assignments;
    QVariantList values;
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) {
        assignments << m_database->dialect().quoteIdentifier(m_record.fieldName(it.key())) + QStringLiteral(" = ?");
        values << it.value();
    }
    QString where;
    const int key = columnIndex(KeyColumn);
    // The WHERE clause uses the stored key, not an edited one, so a changed Codigo updates the row
    // found by its old key. When the table has no key column, or the stored key is null, there is
    // no WHERE clause and the UPDATE applies to every row of the table.
    if (key >= 0 && !m_record.isNull(key)) {
        where = QStringLiteral(" WHERE %1 = ?").arg(m_database->dialect().quoteIdentifier(m_record.fieldName(key)));
        values << m_record.value(key);
    }
    m_database->execute(QStringLiteral("UPDATE %1 SET %2%3")
                            .arg(m_database->dialect().quoteIdentifier(SettingsTable), assignments.join(QStringLiteral(", ")), where),
                        values);
}
