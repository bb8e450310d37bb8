/*
 * Holds a table's rows in memory with a change log and writes the changes back in one transaction.
 * Each Record keeps its loaded values beside the edited ones, and its status (Inserted, Modified,
 * Deleted, Unmodified) decides what applyRecord sends. Deleted rows stay stored but hidden, so
 * visibleToRecord and currentIndex convert between visible and stored positions. Editing follows a
 * Browse, Edit or Insert state. Moving, inserting and applying post a pending edit first, and only
 * a committed apply folds the log in through mergeChangeLog.
 */
#include "platform/db/RecordSet.h"

#include "platform/db/Database.h"
#include "platform/db/SchemaCatalog.h"
#include "platform/db/TransactionGuard.h"
#include "platform/text/Translate.h"

#include <QSqlRecord>

namespace parvela::db {

namespace {

// A refused change may be retried with rewritten values; this bounds a hook that never gives up.
constexpr int MaxRetriesPerChange = 100;

QString localized(const char *text)
{
    return text::translate(QString::fromUtf8(text));
}

QVariant normalised(const FieldDef &field, const QVariant &value)
{
    // Converts to the field's type, and an empty text becomes a null of that type. Example: ""
    // typed into a text field is stored as null, so it equals no value at all.
    QVariant typed = toFieldValue(field.kind, value);
    if (isTextKind(field.kind) && !typed.isNull() && typed.toString().isEmpty())
        return QVariant(fieldMetaType(field.kind));
    return typed;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Two nulls are equal, and a null never equals a value, not even an empty one or zero.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// Characters as a column's declared length counts them: a pair of surrogates is one.
qsizetype characterCount(const QString &text)
{
    // Example: "a😀" has size 3 with one high surrogate, so it counts 2.
    qsizetype count = text.size();
    for (const QChar c : text) {
        if (c.isHighSurrogate())
            --count;
    }
    return count;
}

} // namespace

// ---- PendingUpdate ----------------------------------------------------------------------------

QVariant PendingUpdate::value(const QString &field) const
{
    const int f = m_set.fieldIndex(field);
    // An unknown field name gives an invalid value instead of throwing.
    return f < 0 ? QVariant() : m_set.m_records[std::size_t(m_record)].values[f];
}

QVariant PendingUpdate::oldValue(const QString &field) const
{
    const int f = m_set.fieldIndex(field);
    return f < 0 ? QVariant() : m_set.m_records[std::size_t(m_record)].original[f];
}

void PendingUpdate::setValue(const QString &field, const QVariant &value)
{
    const int f = m_set.fieldIndex(field);
    // Goes through setRecordValue, so the value is typed and fieldChanged fires only when this row
    // is the current one; unknown names are ignored.
    if (f >= 0)
        m_set.setRecordValue(m_record, f, value);
}

// ---- construction and loading -------------------------------------------------------------------

RecordSet::RecordSet(Database &database, SchemaCatalog &catalog, const QString &table, const QStringList &keyFields,
                     QObject *parent)
    : QObject(parent), m_database(&database), m_table(catalog.tableName(table))
{
    // An empty name from the catalog means there is no such table.
    if (m_table.isEmpty())
        throw DbError(DbErrorKind::NotFound, localized("No existe la tabla «%1».").arg(table));
    for (const ColumnInfo &column : catalog.columns(m_table)) {
        FieldDef field{column.name, column.kind, column.size, column.required, column.primaryKey, column.autoIncrement};
        // When key fields are given, they alone decide the key and replace what the catalog marked
        // as primary key.
        if (!keyFields.isEmpty())
            field.key = keyFields.contains(column.name, Qt::CaseInsensitive);
        m_fields.append(field);
    }
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields[i].name.toUpper(), i);
    for (const QString &key : keyFields) {
        if (!m_fieldIndex.contains(key.toUpper()))
            throw DbError(DbErrorKind::NotFound,
                          localized("No existe la columna «%1» en la tabla «%2».").arg(key, m_table));
    }
    // The default query; loadByKey adds its condition to it.
    m_selectSql = QStringLiteral("SELECT * FROM ") + quoted(m_table);
}

// Only the field list is set here and there is no table name, so checkPostable skips the length
// check.
RecordSet::RecordSet(const QList<FieldDef> &fields, QObject *parent) : QObject(parent), m_fields(fields)
{
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields[i].name.toUpper(), i);
}

QString RecordSet::quoted(const QString &identifier) const
{
    return m_database->dialect().quoteIdentifier(identifier);
}

int RecordSet::fieldIndex(const QString &name) const
{
    return m_fieldIndex.value(name.toUpper(), -1);
}

const FieldDef *RecordSet::field(const QString &name) const
{
    const int f = fieldIndex(name);
    return f < 0 ? nullptr : &m_fields[f];
}

QStringList RecordSet::keyFields() const
{
    QStringList keys;
    for (const FieldDef &field : m_fields) {
        if (field.key)
            keys.append(field.name);
    }
    return keys;
}

void RecordSet::setFieldLabel(const QString &field, const QString &label)
{
    const int f = fieldIndex(field);
    if (f >= 0)
        m_fieldLabels.insert(f, label);
}

QString RecordSet::fieldLabel(int field) const
{
    const QString label = m_fieldLabels.value(field);
    return label.isEmpty() ? m_fields[field].name : label;
}

QVariantList RecordSet::nullValues() const
{
    QVariantList values;
    values.reserve(m_fields.size());
    for (const FieldDef &field : m_fields)
        values.append(QVariant(fieldMetaType(field.kind)));
    return values;
}

void RecordSet::requireColumns() const
{
    if (!m_database)
        throw DbError(DbErrorKind::Other, localized("El conjunto de datos no está ligado a ninguna tabla."));
}

void RecordSet::loadRows(const QString &sql, const QVariantList &params)
{
    requireColumns();
    QSqlQuery query = m_database->run(sql, params);
    const QSqlRecord layout = query.record();
    QList<int> columnOfField;
    for (const FieldDef &field : m_fields)
        columnOfField.append(layout.indexOf(field.name));
    std::vector<Record> records;
    while (query.next()) {
        Record record;
        record.values = nullValues();
        for (int f = 0; f < m_fields.size(); ++f) {
            if (columnOfField[f] >= 0)
                record.values[f] = normalised(m_fields[f], query.value(columnOfField[f]));
        }
        // The original values equal the loaded values, so each loaded row starts with no field
        // changed.
        record.original = record.values;
        records.push_back(std::move(record));
    }
    setRecords(std::move(records));
}

void RecordSet::setRecords(std::vector<Record> records)
{
    m_records = std::move(records);
    m_editBackup.clear();
    // The position is reset first; moveTo(0) then lands on the first visible row or leaves -1 when
    // there is none.
    m_current = -1;
    m_eof = true;
    // The state is Browse before moveTo runs, so moveTo has no edit to post against rows that were
    // just replaced.
    setState(RecordState::Browse);
    moveTo(0);
    emit reloaded();
}

void RecordSet::openEmpty()
{
    setRecords({});
}

bool RecordSet::loadByKey(const QVariant &key)
{
    requireColumns();
    const QStringList keys = keyFields();
    // Only a one-column key can be matched to the single value given.
    if (keys.size() != 1)
        throw DbError(DbErrorKind::Other, localized("La tabla «%1» no tiene una clave de una sola columna.").arg(m_table));
    const FieldDef &keyField = m_fields[fieldIndex(keys.first())];
    // If the select already filters, the key test is joined to it with AND.
    const QString joiner = m_selectSql.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive) ? QStringLiteral(" AND ")
                                                                                               : QStringLiteral(" WHERE ");
    // The key is converted to the field's type before it is bound.
    loadRows(m_selectSql + joiner + quoted(keyField.name) + QStringLiteral(" = ?"), {normalised(keyField, key)});
    return !m_records.empty();
}

void RecordSet::openAll()
{
    loadRows(m_selectSql, {});
}

void RecordSet::close()
{
    m_records.clear();
    m_current = -1;
    m_eof = true;
    m_editBackup.clear();
    setState(RecordState::Inactive);
}

// ---- navigation -----------------------------------------------------------------------------

int RecordSet::recordCount() const
{
    int count = 0;
    for (const Record &record : m_records)
        count += record.status == RowStatus::Deleted ? 0 : 1;
    return count;
}

int RecordSet::visibleToRecord(int index) const
{
    // Example: with statuses Unmodified, Deleted, Unmodified, visible index 1 maps to stored index
    // 2; an index out of range gives -1.
    int visible = -1;
    for (std::size_t r = 0; r < m_records.size(); ++r) {
        if (m_records[r].status == RowStatus::Deleted)
            continue;
        if (++visible == index)
            return int(r);
    }
    return -1;
}

int RecordSet::currentIndex() const
{
    if (m_current < 0)
        return -1;
    int visible = 0;
    for (int r = 0; r < m_current; ++r)
        visible += m_records[std::size_t(r)].status == RowStatus::Deleted ? 0 : 1;
    return visible;
}

void RecordSet::moveTo(int index)
{
    // A pending edit is posted first; if checkPostable refuses it, the throw leaves the position
    // unchanged.
    if (m_state == RecordState::Insert || m_state == RecordState::Edit)
        post();
    const int record = visibleToRecord(index);
    if (record >= 0) {
        m_current = record;
        m_eof = false;
    } else {
        // Moving past the end keeps the current row, unless no visible row is left.
        m_eof = true;
        if (visibleToRecord(0) < 0)
            m_current = -1;
    }
    emit currentChanged();
}

bool RecordSet::next()
{
    const int index = currentIndex();
    // At the last row, next reports false and sets eof without moving.
    if (index < 0 || index + 1 >= recordCount()) {
        m_eof = true;
        return false;
    }
    moveTo(index + 1);
    return true;
}

// ---- values ---------------------------------------------------------------------------------

QVariant RecordSet::value(int field) const
{
    if (m_current < 0 || field < 0 || field >= m_fields.size())
        return {};
    return m_records[std::size_t(m_current)].values[field];
}

QVariant RecordSet::value(const QString &field) const
{
    return value(fieldIndex(field));
}

QVariant RecordSet::oldValue(const QString &field) const
{
    const int f = fieldIndex(field);
    if (m_current < 0 || f < 0)
        return {};
    return m_records[std::size_t(m_current)].original[f];
}

void RecordSet::setRecordValue(int record, int field, const QVariant &value)
{
    QVariant &slot = m_records[std::size_t(record)].values[field];
    const QVariant typed = normalised(m_fields[field], value);
    // An unchanged value emits nothing.
    if (sameValue(slot, typed) && slot.isNull() == typed.isNull())
        return;
    slot = typed;
    if (record == m_current)
        emit fieldChanged(m_fields[field].name);
}

void RecordSet::setValue(const QString &name, const QVariant &value)
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(DbErrorKind::NotFound, localized("No existe el campo «%1».").arg(name));
    // Writing in Browse opens an edit by itself; in any state other than Browse, Edit or Insert
    // the check below throws.
    if (m_state == RecordState::Browse)
        edit();
    if (m_state != RecordState::Insert && m_state != RecordState::Edit)
        throw DbError(DbErrorKind::Other, localized("El conjunto de datos no está en edición."));
    setRecordValue(m_current, f, value);
}

// ---- editing --------------------------------------------------------------------------------

void RecordSet::setState(RecordState state)
{
    // stateChanged fires only on a real change.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void RecordSet::insert()
{
    insertRow(false);
}

void RecordSet::append()
{
    insertRow(true);
}

void RecordSet::insertRow(bool atEnd)
{
    if (m_state == RecordState::Inactive)
        throw DbError(DbErrorKind::Other, localized("El conjunto de datos está cerrado."));
    // A pending edit is posted before the new row is added, so a refused edit throws here.
    if (m_state != RecordState::Browse)
        post();
    Record record;
    record.values = nullValues();
    record.original = nullValues();
    record.status = RowStatus::Inserted;
    // insert() puts the row at the current position, ahead of the current row, and append() puts
    // it at the end; with no current row both append.
    const int at = atEnd || m_current < 0 ? int(m_records.size()) : m_current;
    m_records.insert(m_records.begin() + at, std::move(record));
    m_current = at;
    m_eof = false;
    // The backup holds the new row's null values, which isModified compares against.
    m_editBackup = m_records[std::size_t(at)].values;
    setState(RecordState::Insert);
    emit currentChanged();
    emit newRecord();
}

void RecordSet::edit()
{
    // Calling edit again while editing keeps the first backup.
    if (m_state == RecordState::Edit || m_state == RecordState::Insert)
        return;
    if (m_current < 0)
        throw DbError(DbErrorKind::NotFound, localized("No hay ningún registro que modificar."));
    m_editBackup = m_records[std::size_t(m_current)].values;
    setState(RecordState::Edit);
}

void RecordSet::post()
{
    if (m_state != RecordState::Insert && m_state != RecordState::Edit)
        return;
    Record &record = m_records[std::size_t(m_current)];
    // A refused row throws and stays in its edit state.
    checkPostable(record);
    // An inserted row keeps its status. An existing row becomes Modified only if some field
    // differs from what was loaded, so a value edited back to its loaded value leaves it
    // Unmodified.
    if (record.status == RowStatus::Unmodified || record.status == RowStatus::Modified) {
        bool changed = false;
        for (int f = 0; f < m_fields.size() && !changed; ++f)
            changed = !sameValue(record.values[f], record.original[f]);
        record.status = changed ? RowStatus::Modified : RowStatus::Unmodified;
    }
    m_editBackup.clear();
    setState(RecordState::Browse);
}

// A text the table cannot hold whole is refused here, on every engine: SQLite would store it
// beyond its declared length, and it is never cut.
void RecordSet::checkPostable(const Record &record) const
{
    for (int f = 0; f < m_fields.size(); ++f) {
        const FieldDef &field = m_fields[f];
        const QVariant &value = record.values[f];
        if (field.required && !field.autoIncrement && value.isNull())
            throw DbError(DbErrorKind::MissingValue, localized("El campo «%1» debe tener un valor.").arg(fieldLabel(f)));
        // Only changed, non-null values of Text fields with a declared size are measured, so a
        // longer value already stored does not block other edits. Example: with size 5, a new
        // "héllo!" counts 6 characters and is refused.
        if (m_table.isEmpty() || field.kind != FieldKind::Text || field.size <= 0 || value.isNull()
            || sameValue(value, record.original[f]))
            continue;
        const qsizetype length = characterCount(value.toString());
        if (length > field.size)
            throw DbError(DbErrorKind::ValueTooLong,
                          localized("El campo «%1» admite como máximo %2 caracteres y el texto escrito tiene %3.")
                              .arg(fieldLabel(f))
                              .arg(field.size)
                              .arg(length));
    }
}

void RecordSet::cancel()
{
    if (m_state == RecordState::Insert) {
        // The inserted row is removed and the position is clamped to the last stored row. moveTo
        // then settles on that visible position, or on the first row.
        m_records.erase(m_records.begin() + m_current);
        m_current = std::min(m_current, int(m_records.size()) - 1);
        m_editBackup.clear();
        setState(RecordState::Browse);
        moveTo(std::max(currentIndex(), 0));
        return;
    }
    if (m_state == RecordState::Edit) {
        // The values from before edit() come back; listeners get currentChanged rather than one
        // fieldChanged per field.
        m_records[std::size_t(m_current)].values = m_editBackup;
        m_editBackup.clear();
        setState(RecordState::Browse);
        emit currentChanged();
    }
}

void RecordSet::cancelUpdates()
{
    if (m_state == RecordState::Inactive)
        return;
    std::vector<Record> kept;
    for (Record &record : m_records) {
        // Rows added locally are dropped, and every other row, deleted ones included, gets its
        // loaded values back.
        if (record.status == RowStatus::Inserted)
            continue;
        record.values = record.original;
        record.status = RowStatus::Unmodified;
        kept.push_back(std::move(record));
    }
    m_records = std::move(kept);
    m_editBackup.clear();
    m_current = -1;
    setState(RecordState::Browse);
    moveTo(0);
}

void RecordSet::remove()
{
    if (m_state == RecordState::Insert) {
        cancel();
        return;
    }
    // An open edit is dropped first, so the row is marked deleted with its loaded values.
    if (m_state == RecordState::Edit)
        cancel();
    if (m_current < 0)
        throw DbError(DbErrorKind::NotFound, localized("No hay ningún registro que eliminar."));
    const int index = currentIndex();
    Record &record = m_records[std::size_t(m_current)];
    // A row the server never had is simply removed. A stored row is kept as Deleted so applyRecord
    // can delete it by its original key.
    if (record.status == RowStatus::Inserted) {
        m_records.erase(m_records.begin() + m_current);
    } else {
        record.values = record.original;
        record.status = RowStatus::Deleted;
    }
    m_current = -1;
    // The position stays at the same visible index, or moves to the new last row when the removed
    // row was last.
    moveTo(std::min(index, recordCount() - 1));
}

void RecordSet::insertCopy(const QString &keyField, const QVariant &keyValue)
{
    if (m_current < 0)
        throw DbError(DbErrorKind::NotFound, localized("No hay ningún registro que copiar."));
    if (m_state != RecordState::Browse)
        post();
    const QVariantList source = m_records[std::size_t(m_current)].values;
    insert();
    const int key = fieldIndex(keyField);
    for (int f = 0; f < m_fields.size(); ++f) {
        if (f == key)
            setRecordValue(m_current, f, keyValue);
        else if (!m_fields[f].autoIncrement)
            setRecordValue(m_current, f, source[f]);
    }
    // A copy whose key is still to be given (typed by the person) stays being inserted.
    if (!m_records[std::size_t(m_current)].values[key].isNull())
        post();
}

int RecordSet::changeCount() const
{
    int count = 0;
    // Deleted rows count as changes here, unlike in recordCount.
    for (const Record &record : m_records)
        count += record.status == RowStatus::Unmodified ? 0 : 1;
    return count;
}

bool RecordSet::isModified() const
{
    if (m_state != RecordState::Insert && m_state != RecordState::Edit)
        return false;
    const QVariantList &values = m_records[std::size_t(m_current)].values;
    for (int f = 0; f < m_fields.size(); ++f) {
        // Compares against the edit backup, not the loaded values, so it reports only what changed
        // since edit() or insert().
        if (!sameValue(values[f], m_editBackup.value(f)))
            return true;
    }
    return false;
}

void RecordSet::mergeChangeLog()
{
    std::vector<Record> kept;
    // The current row is tracked by its address, because dropping deleted rows ahead of it shifts
    // its index.
    const Record *current = m_current >= 0 ? &m_records[std::size_t(m_current)] : nullptr;
    int newCurrent = -1;
    for (Record &record : m_records) {
        if (record.status == RowStatus::Deleted)
            continue;
        if (&record == current)
            newCurrent = int(kept.size());
        record.original = record.values;
        record.status = RowStatus::Unmodified;
        kept.push_back(std::move(record));
    }
    m_records = std::move(kept);
    // When there was no current row, the first row, if any, becomes current.
    m_current = newCurrent >= 0 ? newCurrent : (m_records.empty() ? -1 : 0);
    m_eof = m_current < 0;
}

// ---- applying -------------------------------------------------------------------------------

QString RecordSet::keyCondition(QVariantList &params, const QVariantList &values) const
{
    QStringList terms;
    for (int f = 0; f < m_fields.size(); ++f) {
        if (!m_fields[f].key)
            continue;
        terms.append(quoted(m_fields[f].name) + QStringLiteral(" = ?"));
        // Values are appended to params in field order, after what the caller already put there,
        // so the key terms must come last in the statement.
        params.append(values[f]);
    }
    if (terms.isEmpty())
        throw DbError(DbErrorKind::Other, localized("La tabla «%1» no tiene clave.").arg(m_table));
    return terms.join(QStringLiteral(" AND "));
}

void RecordSet::applyRecord(int index)
{
    const Record &record = m_records[std::size_t(index)];
    QVariantList params;
    QString sql;
    switch (record.status) {
    case RowStatus::Inserted: {
        QStringList columns, marks;
        for (int f = 0; f < m_fields.size(); ++f) {
            // Null values are left out of the INSERT, so the server's defaults and auto-increment
            // apply.
            if (record.values[f].isNull())
                continue;
            columns.append(quoted(m_fields[f].name));
            marks.append(QStringLiteral("?"));
            params.append(record.values[f]);
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(m_table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        m_database->execute(sql, params);
        return;
    }
    case RowStatus::Modified: {
        QStringList sets;
        for (int f = 0; f < m_fields.size(); ++f) {
            if (sameValue(record.values[f], record.original[f]))
                continue;
            sets.append(quoted(m_fields[f].name) + QStringLiteral(" = ?"));
            params.append(record.values[f]);
        }
        if (sets.isEmpty())
            return;
        // The key is matched on the loaded values, so a row whose key was edited is still found.
        const QString where = keyCondition(params, record.original);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quoted(m_table), sets.join(QStringLiteral(", ")), where);
        break;
    }
    case RowStatus::Deleted:
        sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(m_table), keyCondition(params, record.original));
        break;
    case RowStatus::Unmodified:
        return;
    }
    // An UPDATE or DELETE that affects no row is refused as NotFound. That rolls back the whole
    // apply unless a hook asks for a retry. INSERTs return earlier and are not checked.
    if (m_database->execute(sql, params) == 0)
        throw DbError(DbErrorKind::NotFound, localized("El registro no existe o lo ha cambiado otro usuario."));
}

ApplyResult RecordSet::applyOnce(ApplyHooks *hooks, int &failedRecord)
{
    ApplyResult result;
    // All changes go to the server in this one transaction, in stored order.
    TransactionGuard guard(*m_database);
    if (hooks)
        hooks->beforeApply(*this);
    for (std::size_t r = 0; r < m_records.size(); ++r) {
        const RowStatus status = m_records[r].status;
        if (status == RowStatus::Unmodified)
            continue;
        const UpdateKind kind = status == RowStatus::Inserted  ? UpdateKind::Insert
                                : status == RowStatus::Deleted ? UpdateKind::Delete
                                                               : UpdateKind::Modify;
        // A failed change is retried for as long as the hook asks, up to MaxRetriesPerChange
        // times; through PendingUpdate the hook may rewrite the row before each retry.
        for (int retries = 0;; ++retries) {
            ++result.attempts;
            try {
                applyRecord(int(r));
                break;
            } catch (const DbError &error) {
                PendingUpdate pending(*this, int(r), kind);
                const bool retry = retries < MaxRetriesPerChange && hooks
                                   && hooks->updateError(*this, pending, error) == UpdateAction::Retry;
                if (!retry) {
                    // Any change that cannot be made rolls back all earlier ones. mergeChangeLog
                    // is not run, so every status stays for a later apply.
                    guard.rollback();
                    failedRecord = int(r);
                    result.error = error;
                    if (hooks)
                        hooks->afterApply(*this, false);
                    return result;
                }
            }
        }
    }
    try {
        guard.commit();
    } catch (const DbError &error) {
        result.error = error;
        if (hooks)
            hooks->afterApply(*this, false);
        return result;
    }
    // Only after a commit does the log fold into the loaded values.
    result.applied = true;
    mergeChangeLog();
    if (hooks)
        hooks->afterApply(*this, true);
    return result;
}

ApplyResult RecordSet::applyUpdates(ApplyHooks *hooks)
{
    requireColumns();
    // A pending edit is posted first, so a refused edit throws before anything is sent.
    post();
    int failedRecord = -1;
    ApplyResult result = applyOnce(hooks, failedRecord);
    // Reconciling needs hooks and a change that failed; a failed commit leaves failedRecord at -1
    // and is returned as it is.
    if (result.applied || !hooks || failedRecord < 0 || !result.error)
        return result;
    const RowStatus status = m_records[std::size_t(failedRecord)].status;
    const UpdateKind kind = status == RowStatus::Inserted  ? UpdateKind::Insert
                            : status == RowStatus::Deleted ? UpdateKind::Delete
                                                           : UpdateKind::Modify;
    PendingUpdate pending(*this, failedRecord, kind);
    // The hook gets one chance. ApplyAgain reruns the whole apply once, and the attempts of both
    // runs are added together.
    if (hooks->reconcileError(*this, pending, *result.error) != ReconcileAction::ApplyAgain)
        return result;
    const int attempts = result.attempts;
    int again = -1;
    result = applyOnce(hooks, again);
    result.attempts += attempts;
    return result;
}

} // namespace parvela::db
