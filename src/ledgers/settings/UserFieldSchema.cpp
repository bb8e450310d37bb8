/*
 * Validates, creates, changes and removes user-defined fields, each a column on a ledger table
 * paired with a row in CAMPOS. Adding and deleting change the table and the CAMPOS row together.
 * On SQLite both run under one TransactionGuard. On MariaDB the table change goes through
 * runSchemaChange outside that transaction, so a failed CAMPOS insert is followed by dropping the
 * column again in takeBackColumn. Updates touch only the caption, disabled flag and values, never
 * the column.
 */
#include "ledgers/settings/UserFieldSchema.h"

#include "core/Localization.h"
#include "ledgers/listwindow/Ledgers.h"
#include "ledgers/settings/SchemaChangeWait.h"
#include "platform/db/Database.h"
#include "platform/db/TransactionGuard.h"
#include "platform/system/LogCategories.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace userfields {

using parvela::db::Database;
using parvela::db::Dialect;

namespace {

// Only the table and column are quoted by the dialect; the operation text goes in as given, e.g.
// table T, DROP COLUMN, column C gives ALTER TABLE <T quoted> DROP COLUMN <C quoted>.
QString alterStatement(const Dialect &dialect, const QString &table, const QString &operation, const QString &column)
{
    return QStringLiteral("ALTER TABLE %1 %2 %3").arg(dialect.quoteIdentifier(table), operation, dialect.quoteIdentifier(column));
}

// On SQLite in the caller's transaction; on MariaDB while the window answers, since the server
// waits for any other session's transaction on the table.
void changeTable(Database &database, const QString &table, const QString &alter)
{
    if (database.dialect().isSqlite())
        database.execute(alter);
    else
        runSchemaChange(database, table, alter);
}

void dropColumn(Database &database, const FieldDefinition &field)
{
    changeTable(database, field.table,
                alterStatement(database.dialect(), field.table, QStringLiteral("DROP COLUMN"), field.column));
}

// The checks run in order and the first failure is thrown: empty parts, a column name isIdentifier
// rejects, a table outside ledgerTables, a kind with no columnType, then a column already present.
// The names are checked before they reach alterStatement.
void checkDefinition(Database &database, const FieldDefinition &field)
{
    if (field.table.isEmpty() || field.column.isEmpty() || field.kind.isEmpty() || field.caption.isEmpty())
        throw FieldRefused(QStringLiteral("Todos los campos son obligatorios."));
    if (!isIdentifier(field.column))
        throw FieldRefused(LocalizeText(QStringLiteral("«%1» no es un nombre de campo válido: use letras sin acentos, cifras y _, y empiece por una letra."))
                               .arg(field.column));
    if (!isIdentifier(field.table) || !ledgerTables(database).contains(field.table, Qt::CaseInsensitive))
        throw FieldRefused(LocalizeText(QStringLiteral("No se pueden añadir campos a la tabla «%1».")).arg(field.table));
    if (columnType(field.kind, database.dialect()).isEmpty())
        throw FieldRefused(LocalizeText(QStringLiteral("«%1» no es un tipo de campo.")).arg(field.kind));
    if (database.hasColumn(field.table, field.column))
        throw FieldRefused(field.table + QLatin1Char('.') + field.column + QStringLiteral(" ya existe."));
}

// Returns the new row's id from lastInsertId; disabled is stored as 1 or 0.
QVariant insertRow(Database &database, const FieldDefinition &field)
{
    QSqlQuery query = database.run(
        QStringLiteral("INSERT INTO CAMPOS (Tabla, Campo, Tipo, Etiqueta, Clase, Componente, Deshabilitado, Valores) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {field.table, field.column, field.kind, field.caption, field.className, field.component, field.disabled ? 1 : 0,
         field.values});
    return query.lastInsertId();
}

} // namespace

QStringList fieldKinds()
{
    return {QStringLiteral("Texto"), QStringLiteral("Sí/No"), QStringLiteral("Fecha"), QStringLiteral("Número"),
            QStringLiteral("Imagen"), QStringLiteral("Enlace"), QStringLiteral("Memo")};
}

bool isIdentifier(const QString &name)
{
    // A letter or underscore, then up to 63 letters, digits or underscores, so at most 64
    // characters: Ref_2 passes, 2Ref fails.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return identifier.match(name).hasMatch();
}

// MEMO would take numeric affinity on SQLite ("007" stored as 7) and MariaDB knows no MEMO; a
// number is a double on both, as Jet's FLOAT was.
QString columnType(const QString &kind, const Dialect &dialect)
{
    const bool maria = dialect.isMariaDb();
    if (kind == QStringLiteral("Texto") || kind == QStringLiteral("Imagen") || kind == QStringLiteral("Enlace"))
        return QStringLiteral("VARCHAR(255)");
    if (kind == QStringLiteral("Número"))
        return maria ? QStringLiteral("DOUBLE") : QStringLiteral("FLOAT");
    if (kind == QStringLiteral("Fecha"))
        return QStringLiteral("DATETIME");
    if (kind == QStringLiteral("Sí/No"))
        return maria ? QStringLiteral("TINYINT(1)") : QStringLiteral("BOOLEAN");
    if (kind == QStringLiteral("Memo"))
        return maria ? QStringLiteral("LONGTEXT") : QStringLiteral("TEXT");
    // An unknown kind gives an empty string, which checkDefinition reports as not a field type.
    return {};
}

QStringList ledgerTables(Database &database)
{
    // Only the tables a ledger window shows: the engine's own tables, the settings, the field
    // definitions and the journal's text index (whose shadow tables break every later journal
    // write when they change) are never offered.
    QStringList ledgers;
    for (const LedgerDescription &ledger : LedgerDescriptions())
        ledgers << ledger.table;
    QStringList tables;
    for (const QString &table : database.tables()) {
        // Keeps the database's own spelling of the name, matched against the ledger tables without
        // regard to case.
        if (ledgers.contains(table, Qt::CaseInsensitive))
            tables << table;
    }
    return tables;
}

// A column added on the server whose definition could not be written is dropped again; when that
// fails too, the person is told that the column stayed (the failure behind both is kept).
void takeBackColumn(Database &database, const FieldDefinition &field, const std::exception &cause)
{
    // Only a failed drop is handled here; when the drop succeeds this returns and addField
    // rethrows the insert's error.
    try {
        dropColumn(database, field);
    } catch (const std::exception &dropError) {
        qCWarning(parvela::log::schema) << "The column" << field.table << field.column
                                        << "stays without its definition:" << dropError.what();
        throw FieldRefused(LocalizeText(QStringLiteral("No se ha podido guardar la definición del campo, y la columna «%1» ha quedado en la tabla «%2»: quítela antes de volver a crear el campo."))
                               .arg(field.column, field.table),
                           QString::fromUtf8(cause.what()) + QLatin1Char('\n') + QString::fromUtf8(dropError.what()),
                           field.column);
    }
}

QVariant addField(Database &database, const FieldDefinition &field)
{
    checkDefinition(database, field);
    // E.g. a Número field Precio on table T gives ALTER TABLE T ADD COLUMN Precio DOUBLE on
    // MariaDB and FLOAT on SQLite, with names quoted by the dialect.
    const QString alter = alterStatement(database.dialect(), field.table, QStringLiteral("ADD COLUMN"), field.column)
                          + QLatin1Char(' ') + columnType(field.kind, database.dialect());
    if (database.dialect().isSqlite()) {
        // The ALTER and the insert share this guard; if either throws, commit is never reached.
        parvela::db::TransactionGuard transaction(database);
        changeTable(database, field.table, alter);
        const QVariant id = insertRow(database, field);
        transaction.commit();
        return id;
    }
    // On MariaDB the column exists once this returns, and the insert that follows is a separate
    // step undone by takeBackColumn on failure.
    changeTable(database, field.table, alter);
    try {
        return insertRow(database, field);
    } catch (const std::exception &error) {
        takeBackColumn(database, field, error);
        // Reached only when the drop succeeded, so the caller sees the insert's own error.
        throw;
    }
}

void updateField(Database &database, const FieldDefinition &field)
{
    // Table, column and kind stay as created, so no ALTER is needed here.
    if (field.caption.isEmpty())
        throw FieldRefused(QStringLiteral("Todos los campos son obligatorios."));
    database.execute(QStringLiteral("UPDATE CAMPOS SET Etiqueta = ?, Deshabilitado = ?, Valores = ? WHERE ID_CAMPOS = ?"),
                     {field.caption, field.disabled ? 1 : 0, field.values, field.id});
}

void deleteField(Database &database, const FieldDefinition &field)
{
    // A column already gone, or names that are not plain identifiers, skip the drop, so a CAMPOS
    // row left without its column can still be deleted.
    const bool present = isIdentifier(field.table) && isIdentifier(field.column) && database.hasTable(field.table)
                         && database.hasColumn(field.table, field.column);
    if (database.dialect().isSqlite()) {
        parvela::db::TransactionGuard transaction(database);
        if (present)
            dropColumn(database, field);
        database.execute(QStringLiteral("DELETE FROM CAMPOS WHERE ID_CAMPOS = ?"), {field.id});
        transaction.commit();
        return;
    }
    // Here the drop and the delete are separate steps, the drop first.
    if (present)
        dropColumn(database, field);
    database.execute(QStringLiteral("DELETE FROM CAMPOS WHERE ID_CAMPOS = ?"), {field.id});
}

QString immediateChangeNotice(const Dialect &dialect)
{
    QString notice = LocalizeText(QStringLiteral("Los campos se crean y se eliminan en la base de datos en el momento, sin esperar a que se cierre esta ventana."));
    // The extra sentence is added only for MariaDB, where changeTable runs the table change
    // outside the caller's transaction.
    if (dialect.isMariaDb())
        notice += QLatin1Char(' ') + LocalizeText(QStringLiteral("En un servidor MariaDB estos cambios no se pueden deshacer."));
    return notice;
}

} // namespace userfields
