#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSqlRecord>
#include <QVariant>

namespace parvela::db {
class Database;
}

// The settings: the single row of table configuracion, read once and kept for the whole run.
// Every reader takes a column's current value by name; a column the table does not have, or a
// null, reads as the empty value of the getter (so a database without DBVersion is at 0).
// Writers put the row in edit mode, set values and post them; while editing, readers see the
// values being edited. changed() tells that what readers see has changed.
class SettingsRow : public QObject {
    Q_OBJECT
public:
    explicit SettingsRow(QObject *parent = nullptr);

    // Reads the row from the database (the first row of "SELECT * FROM configuracion"); a table
    // without rows gives an empty row that post() inserts with Codigo "1". Throws DbError.
    void open(parvela::db::Database &database);
    // Forgets the row and the database (while maintenance closes the connection).
    void close();
    bool isOpen() const { return m_database != nullptr; }
    // Reads the row again from the same database; an edit in progress is dropped.
    void reload();

    bool hasColumn(const QString &name) const;
    QVariant value(const QString &name) const;
    QString text(const QString &name) const;
    int integer(const QString &name) const;
    bool boolean(const QString &name) const;
    QByteArray blob(const QString &name) const;

    void edit();
    bool isEditing() const { return m_editing; }
    // Whether the table holds no row yet: an edit then makes the row that post() inserts.
    bool isNew() const { return !m_hasRow; }
    // Only while editing, and only for a column of the table. Throws DbError otherwise.
    void setValue(const QString &name, const QVariant &value);
    // Stores the edited values (all bound) and reads the row again. Throws DbError and stays in
    // edit mode when the database refuses them.
    void post();
    void cancel();

signals:
    void changed();

private:
    int columnIndex(const QString &name) const;
    void read();
    void insertRow();
    void updateRow();

    parvela::db::Database *m_database = nullptr;
    QSqlRecord m_record;      // the columns and the stored values
    bool m_hasRow = false;
    bool m_editing = false;
    QHash<int, QVariant> m_edits;   // column index -> value being edited
};
