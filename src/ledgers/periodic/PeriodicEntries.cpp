#include "ledgers/periodic/PeriodicEntries.h"

#include "core/SchemaNames.h"
#include "core/ApplicationContext.h"
#include "core/FormMainHelpers.h"
#include "core/Localization.h"
#include "core/StartupHooks.h"
#include "ledgers/journal/JournalKeys.h"
#include "ledgers/periodic/PeriodicAdvance.h"
#include "platform/db/Database.h"
#include "platform/db/SqlDates.h"
#include "platform/db/TransactionGuard.h"

#include <QSqlRecord>
#include <optional>

using parvela::db::Database;
using parvela::db::DbError;
using parvela::db::DbErrorKind;
using parvela::db::SavepointGuard;
using parvela::db::TransactionGuard;

namespace {

const QString &JournalTable = schema::table::Journal;
const QString &KeyColumn = schema::column::EntryKey;
const QString &NextDateColumn = schema::column::Date;
const QString &EndDateColumn = schema::column::EndDate;
const QString &PeriodicityColumn = schema::column::Periodicity;
// How often one entry is tried again after its journal key was taken or the database was busy.
constexpr int Attempts = 5;
constexpr int ReportedFailures = 10;

QString startOfDay(const QDate &day)
{
    return parvela::db::canonicalDateText(QDateTime(day, QTime(0, 0), Qt::UTC));
}

// A stored date as a wall-clock reading; invalid for an empty or unreadable one.
QDateTime storedDate(const QVariant &value)
{
    const QDateTime read = parvela::db::parseDateValue(value);
    return read.isValid() ? QDateTime(read.date(), read.time(), Qt::UTC) : QDateTime();
}

// The due entries are read whole before any is changed, so that an entry moved on cannot come
// round again in the same run.
QList<QSqlRecord> loadDueEntries(Database &db, const QDate &today)
{
    QSqlQuery query = db.run(QStringLiteral("SELECT * FROM DIARIO_PROGRAMADO"
                                            " WHERE (Fecha < FechaFin OR FechaFin IS NULL) AND Fecha <= ?"
                                            " ORDER BY ID_DIARIO"),
                             {startOfDay(today)});
    QList<QSqlRecord> rows;
    while (query.next())
        rows << query.record();
    return rows;
}

// The journal row made from a periodic entry: every journal column that the periodic entries also
// have, in the journal's order, then the key.
class JournalInsert {
public:
    JournalInsert(const Database &db, const QSqlRecord &periodic)
    {
        const QSqlRecord journal = db.connection().record(JournalTable);
        QStringList columns;
        for (int i = 0; i < journal.count(); ++i) {
            const QString name = journal.fieldName(i);
            if (name.compare(KeyColumn, Qt::CaseInsensitive) == 0 || periodic.indexOf(name) < 0)
                continue;
            columns << db.dialect().quoteIdentifier(name);
            m_sources << periodic.indexOf(name);
        }
        columns << db.dialect().quoteIdentifier(KeyColumn);
        m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(db.dialect().quoteIdentifier(JournalTable), columns.join(QStringLiteral(", ")),
                         QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }

    void run(Database &db, const QSqlRecord &periodic, const QString &key) const
    {
        QVariantList values;
        for (const int source : m_sources)
            values << periodic.value(source);
        values << key;
        db.execute(m_sql, values);
    }

private:
    QString m_sql;
    QList<int> m_sources;
};

// Moves the entry on only while it is still due with the next date that was read; false when
// another program got there first. The row stays locked until the transaction ends.
bool claim(Database &db, const QSqlRecord &row, const PeriodicDates &before, const PeriodicDates &after)
{
    QStringList assignments;
    QVariantList values;
    if (after.next != before.next) {
        assignments << NextDateColumn + QStringLiteral(" = ?");
        values << parvela::db::canonicalDateText(after.next);
    }
    if (after.end != before.end) {
        assignments << EndDateColumn + QStringLiteral(" = ?");
        values << parvela::db::canonicalDateText(after.end);
    }
    if (assignments.isEmpty())   // an unknown periodicity: still locked, nothing changes
        assignments << NextDateColumn + QStringLiteral(" = ") + NextDateColumn;
    values << row.value(KeyColumn) << row.value(NextDateColumn);
    return db.execute(QStringLiteral("UPDATE DIARIO_PROGRAMADO SET %1"
                                     " WHERE ID_DIARIO = ? AND Fecha = ? AND (Fecha < FechaFin OR FechaFin IS NULL)")
                          .arg(assignments.join(QStringLiteral(", "))),
                      values)
           == 1;
}

enum class EntryOutcome { Generated, TakenElsewhere };

// Moves the entry on and writes its journal entry, all or nothing: in a transaction of its own, or
// in a savepoint of the batch's transaction.
EntryOutcome generateEntry(Database &db, const JournalInsert &insert, const QSqlRecord &row, const QDate &today)
{
    const PeriodicDates before{storedDate(row.value(NextDateColumn)), storedDate(row.value(EndDateColumn))};
    if (!before.next.isValid())
        throw std::runtime_error(LocalizeText(QStringLiteral("La próxima fecha «%1» no es una fecha válida."))
                                     .arg(row.value(NextDateColumn).toString())
                                     .toStdString());
    const PeriodicDates after = AdvancePeriodicDates(row.value(PeriodicityColumn).toString(), before);
    if (db.inTransaction()) {
        SavepointGuard savepoint(db, QStringLiteral("apunte_programado"));
        if (!claim(db, row, before, after))
            return EntryOutcome::TakenElsewhere;
        insert.run(db, row, NextJournalEntryKey(today, db));
        savepoint.release();
        return EntryOutcome::Generated;
    }
    TransactionGuard transaction(db);
    if (!claim(db, row, before, after))
        return EntryOutcome::TakenElsewhere;
    insert.run(db, row, NextJournalEntryKey(today, db));
    transaction.commit();
    return EntryOutcome::Generated;
}

// Another program holds the database's write lock (or the entry's row) and kept it for the whole
// wait of the connection: the entries left would each wait as long again.
bool lockedByAnotherProgram(const DbError &error)
{
    constexpr auto Deadlock = "1213";   // MariaDB: chosen as a deadlock's victim, over at once
    return error.kind() == DbErrorKind::Busy && error.nativeCode() != QLatin1String(Deadlock);
}

// A key taken by another program since it was computed, or a deadlock, is tried again in a new
// transaction, which sees the other program's rows.
bool worthRetrying(const DbError &error)
{
    return error.kind() == DbErrorKind::DuplicateKey || error.kind() == DbErrorKind::Busy;
}

QString failureMessage(const std::exception &error)
{
    if (const auto *dbError = dynamic_cast<const DbError *>(&error))
        return dbError->message();
    return QString::fromUtf8(error.what());
}

// False when the database is locked by another program: the entry stays due, and so do the rest.
bool generateWithRetries(Database &db, const JournalInsert &insert, const QSqlRecord &row, const QDate &today,
                         PeriodicEntriesRun &run)
{
    for (int attempt = 1;; ++attempt) {
        try {
            if (generateEntry(db, insert, row, today) == EntryOutcome::Generated)
                ++run.generated;
            return true;
        } catch (const DbError &error) {
            if (lockedByAnotherProgram(error))
                return false;
            if (worthRetrying(error) && attempt < Attempts)
                continue;
            run.failures << PeriodicEntryFailure{row.value(KeyColumn).toString(), failureMessage(error)};
            return true;
        } catch (const std::exception &error) {
            run.failures << PeriodicEntryFailure{row.value(KeyColumn).toString(), failureMessage(error)};
            return true;
        }
    }
}

QString failureReport(const QList<PeriodicEntryFailure> &failures)
{
    QStringList lines{LocalizeText(QStringLiteral("No se han podido generar estos apuntes programados; quedan como estaban y se volverán a intentar en el próximo inicio:"))};
    for (qsizetype i = 0; i < failures.size() && i < ReportedFailures; ++i)
        lines << failures[i].key + QStringLiteral(": ") + failures[i].message;
    if (failures.size() > ReportedFailures)
        lines << LocalizeText(QStringLiteral("… y %1 más.")).arg(failures.size() - ReportedFailures);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

PeriodicEntriesRun GenerateDueEntries(Database &db, const QDate &today)
{
    PeriodicEntriesRun run;
    const QList<QSqlRecord> due = loadDueEntries(db, today);
    if (due.isEmpty())
        return run;
    const JournalInsert insert(db, due.first());
    // SQLite writes one file: one commit for them all costs one sync instead of one per entry, and
    // holding the write lock throughout, no other program takes a key or an entry meanwhile.
    std::optional<TransactionGuard> batch;
    if (db.dialect().isSqlite()) {
        try {
            batch.emplace(db);
        } catch (const DbError &error) {
            if (!lockedByAnotherProgram(error))
                throw;
            run.leftLocked = int(due.size());
            return run;
        }
    }
    for (qsizetype i = 0; i < due.size(); ++i) {
        if (!generateWithRetries(db, insert, due[i], today, run)) {
            run.leftLocked = int(due.size() - i);
            break;
        }
    }
    if (batch)
        batch->commit();
    return run;
}

int GeneratePeriodicEntries()
{
    Database *db = CurrentApplicationContext() ? CurrentApplicationContext()->database() : nullptr;
    if (db == nullptr || !db->isOpen())
        return 0;
    PeriodicEntriesRun run;
    try {
        run = GenerateDueEntries(*db, QDate::currentDate());
    } catch (const std::exception &error) {
        AskUser(LocalizeText(QStringLiteral("No se han podido generar los apuntes programados: %1")).arg(failureMessage(error)),
                QMessageBox::Warning, QMessageBox::Ok);
        return 0;
    }
    if (run.generated > 0) {
        CloseSplash();
        // Shown as it stands, in every language.
        ShowMessageBox(QStringLiteral("Se han realizado %s apuntes.").replace(QStringLiteral("%s"), QString::number(run.generated)),
                       QStringLiteral("Apuntes automáticos"), 64);
    }
    if (!run.failures.isEmpty())
        AskUser(failureReport(run.failures), QMessageBox::Warning, QMessageBox::Ok);
    if (run.leftLocked > 0)
        AskUser(LocalizeText(QStringLiteral("La base de datos está bloqueada por otro programa: %1 apuntes programados no se han generado ahora y se generarán en el próximo inicio."))
                    .arg(run.leftLocked),
                QMessageBox::Warning, QMessageBox::Ok);
    return run.generated;
}
