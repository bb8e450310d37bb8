#pragma once

#include "platform/db/DbError.h"
#include "platform/db/FieldKind.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <vector>

namespace parvela::db {

class Database;
class SchemaCatalog;

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;
    bool required = false;
    bool key = false;
    bool autoIncrement = false;
};

enum class RecordState { Inactive, Browse, Insert, Edit };
enum class RowStatus { Unmodified, Inserted, Modified, Deleted };
enum class UpdateKind { Insert, Modify, Delete };

class RecordSet;

// One change of the log while it is applied, as the apply hooks see it. Setting a value rewrites
// the record itself (a regenerated key reaches the record) before the change is tried again.
class PendingUpdate {
public:
    PendingUpdate(RecordSet &set, int record, UpdateKind kind) : m_set(set), m_record(record), m_kind(kind) {}
    UpdateKind kind() const { return m_kind; }
    QVariant value(const QString &field) const;
    QVariant oldValue(const QString &field) const;
    void setValue(const QString &field, const QVariant &value);

private:
    RecordSet &m_set;
    int m_record;
    UpdateKind m_kind;
};

enum class UpdateAction { Abort, Retry };
enum class ReconcileAction { Fail, ApplyAgain };

// What the owner of an edit chain does while its change log is applied. Every hook runs on the
// caller's thread, the first three inside the apply's transaction.
class ApplyHooks {
public:
    virtual ~ApplyHooks() = default;
    // The transaction has begun; nothing is written yet.
    virtual void beforeApply(RecordSet &) {}
    // The database refused a change. Retry tries it again (after the hook rewrote values, the key
    // as a rule); Abort rolls the whole apply back.
    virtual UpdateAction updateError(RecordSet &, PendingUpdate &, const DbError &) { return UpdateAction::Abort; }
    // The apply ended: committed when applied, rolled back otherwise.
    virtual void afterApply(RecordSet &, bool /*applied*/) {}
    // An aborted apply's refused change, after the rollback. ApplyAgain runs one further apply
    // in a transaction of its own (whose failure is final).
    virtual ReconcileAction reconcileError(RecordSet &, PendingUpdate &, const DbError &) { return ReconcileAction::Fail; }
};

struct ApplyResult {
    bool applied = false;
    std::optional<DbError> error;   // the refusal that ended a failed apply
    int attempts = 0;               // statements tried, retries included
};

// The one-row edit chain of a record window (and the settings row): rows of one table loaded by
// key with a bound value, edited in memory with a change log that keeps the old values, applied
// in one transaction through hooks. A set made from field definitions alone has no table: it
// holds the rows of a data packet.
class RecordSet : public QObject {
    Q_OBJECT
public:
    struct Record {
        QVariantList values;
        QVariantList original;   // as loaded or last applied; nulls for an inserted row
        RowStatus status = RowStatus::Unmodified;
    };

    // The edit chain of a table; the key is the table's primary key unless named.
    RecordSet(Database &database, SchemaCatalog &catalog, const QString &table, const QStringList &keyFields = {},
              QObject *parent = nullptr);
    // A set without a table, with these fields.
    explicit RecordSet(const QList<FieldDef> &fields, QObject *parent = nullptr);

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const;
    const FieldDef *field(const QString &name) const;
    QString table() const { return m_table; }
    QStringList keyFields() const;
    // How messages name a field: its label when it has one, else its name.
    void setFieldLabel(const QString &field, const QString &label);
    QString fieldLabel(int field) const;

    // The SELECT the rows come from ("SELECT * FROM <table>" unless set); a key condition is
    // added to it with a bound value.
    void setSelectSql(const QString &sql) { m_selectSql = sql; }
    // Opens with the columns and no row.
    void openEmpty();
    // Loads the rows whose key equals the value; returns whether one was found.
    bool loadByKey(const QVariant &key);
    // Loads every row of the SELECT (the settings row).
    void openAll();
    void close();
    // Rows of a data packet; the change log follows their states.
    void setRecords(std::vector<Record> records);
    const std::vector<Record> &records() const { return m_records; }

    RecordState state() const { return m_state; }
    bool isOpen() const { return m_state != RecordState::Inactive; }
    // Rows not deleted.
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    // The current row among those not deleted, -1 when there is none.
    int currentIndex() const;
    void moveTo(int index);
    void first() { moveTo(0); }
    bool next();
    bool eof() const { return m_eof; }

    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    QVariant oldValue(const QString &field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    // Puts the set into edit when it is browsing (an editor typing). An empty text is null.
    void setValue(const QString &field, const QVariant &value);

    // A new row before the current one; newRecord() lets the owner fill defaults.
    void insert();
    // The same, after the last row.
    void append();
    void edit();
    // Ends the edit or insert; a required field left empty (DbError, MissingValue) or a text
    // entered longer than its table column's declared length (DbError, ValueTooLong) refuses it,
    // and the row stays as it was typed.
    void post();
    // Drops the edit or insert under way.
    void cancel();
    // Gives back every row as loaded: the change log is emptied.
    void cancelUpdates();
    // Deletes the current row (a loaded row joins the log, an inserted one goes).
    void remove();
    // A copy of the current row, inserted before it and posted, with the key field set to the
    // value (a null key leaves it being inserted, to be posted once its key is given);
    // auto-increment fields are left to newRecord().
    void insertCopy(const QString &keyField, const QVariant &keyValue);

    // Pending changes in the log.
    int changeCount() const;
    // The edit or insert under way changed something.
    bool isModified() const;
    // Applies the log (a pending edit is posted first, before any transaction). Refusals go to
    // the hooks; nothing is left half written.
    ApplyResult applyUpdates(ApplyHooks *hooks = nullptr);
    // The log is taken as applied: old values become the current ones.
    void mergeChangeLog();

signals:
    void fieldChanged(const QString &field);
    void stateChanged(RecordState state);
    void currentChanged();
    void newRecord();
    void reloaded();

private:
    friend class PendingUpdate;
    void setState(RecordState state);
    int visibleToRecord(int index) const;
    void loadRows(const QString &sql, const QVariantList &params);
    QVariantList nullValues() const;
    void insertRow(bool atEnd);
    void requireColumns() const;
    void checkPostable(const Record &record) const;
    ApplyResult applyOnce(ApplyHooks *hooks, int &failedRecord);
    void applyRecord(int record);
    void setRecordValue(int record, int field, const QVariant &value);
    QString keyCondition(QVariantList &params, const QVariantList &values) const;
    QString quoted(const QString &identifier) const;

    Database *m_database = nullptr;
    QString m_table;
    QString m_selectSql;
    QList<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex;    // upper-case name -> index
    std::vector<Record> m_records;
    int m_current = -1;                  // index into m_records
    bool m_eof = true;
    RecordState m_state = RecordState::Inactive;
    QVariantList m_editBackup;
    QHash<int, QString> m_fieldLabels;   // by field: as the person knows it (an editor's caption)
};

} // namespace parvela::db
