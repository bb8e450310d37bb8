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

#include <QHash>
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

// Writes the entries of one run. Each statement is prepared once and run again for every entry.
// Inside SQLite's one transaction for the run, which holds the write lock so that no other program
// adds journal entries meanwhile, the day's keys are counted on in memory from the first one read.
class EntryWriter {
public:
    EntryWriter(Database &db, const QSqlRecord &periodic, const QDate &today)
        : m_db(db), m_today(today), m_countKeysInMemory(db.inTransaction())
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
        m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(db.dialect().quoteIdentifier(JournalTable), columns.join(QStringLiteral(", ")),
                               QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }

    // Moves the entry on only while it is still due with the next date that was read; false when
    // another program got there first. The row stays locked until the transaction ends.
    bool claim(const QSqlRecord &row, const PeriodicDates &before, const PeriodicDates &after)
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
        const QString sql = QStringLiteral("UPDATE DIARIO_PROGRAMADO SET %1"
                                           " WHERE ID_DIARIO = ? AND Fecha = ? AND (Fecha < FechaFin OR FechaFin IS NULL)")
                                .arg(assignments.join(QStringLiteral(", ")));
        return m_db.executePrepared(statement(sql), values) == 1;
    }

    // The journal row made from a periodic entry: every journal column that the periodic entries
    // also have, in the journal's order, then the day's next key.
    void insert(const QSqlRecord &periodic)
    {
        m_pendingKey = m_countKeysInMemory && !m_lastKey.isEmpty() ? JournalEntryKeyAfter(m_today, m_lastKey)
                                                                   : NextJournalEntryKey(m_today, m_db);
        QVariantList values;
        values.reserve(m_sources.size() + 1);
        for (const int source : m_sources)
            values << periodic.value(source);
        values << m_pendingKey;
        m_db.executePrepared(statement(m_insertSql), values);
    }

    // The entry just inserted is kept: its key is now the day's greatest.
    void entryKept()
    {
        if (m_countKeysInMemory)
            m_lastKey = m_pendingKey;
    }

    // After a failure the day's keys are read again, and the statements prepared again (the
    // connection may have been opened anew).
    void forget()
    {
        m_lastKey.clear();
        m_statements.clear();
    }

private:
    QSqlQuery &statement(const QString &sql)
    {
        auto found = m_statements.find(sql);
        if (found == m_statements.end())
            found = m_statements.insert(sql, m_db.prepare(sql));
        return *found;
    }

    Database &m_db;
    const QDate m_today;
    const bool m_countKeysInMemory;
    QString m_insertSql;
    QList<int> m_sources;
    QHash<QString, QSqlQuery> m_statements;
    QString m_lastKey, m_pendingKey;
};

enum class EntryOutcome { Generated, TakenElsewhere };

// Moves the entry on and writes its journal entry, all or nothing: in a transaction of its own, or
// in a savepoint of the batch's transaction.
EntryOutcome generateEntry(Database &db, EntryWriter &writer, const QSqlRecord &row)
{
    const PeriodicDates before{storedDate(row.value(NextDateColumn)), storedDate(row.value(EndDateColumn))};
    if (!before.next.isValid())
        throw std::runtime_error(LocalizeText(QStringLiteral("La próxima fecha «%1» no es una fecha válida."))
                                     .arg(row.value(NextDateColumn).toString())
                                     .toStdString());
    const PeriodicDates after = AdvancePeriodicDates(row.value(PeriodicityColumn).toString(), before);
    if (db.inTransaction()) {
        SavepointGuard savepoint(db, QStringLiteral("apunte_programado"));
        if (!writer.claim(row, before, after))
            return EntryOutcome::TakenElsewhere;
        writer.insert(row);
        savepoint.release();
        writer.entryKept();
        return EntryOutcome::Generated;
    }
    TransactionGuard transaction(db);
    if (!writer.claim(row, before, after))
        return EntryOutcome::TakenElsewhere;
    writer.insert(row);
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
bool generateWithRetries(Database &db, EntryWriter &writer, const QSqlRecord &row, PeriodicEntriesRun &run)
{
    for (int attempt = 1;; ++attempt) {
        try {
            if (generateEntry(db, writer, row) == EntryOutcome::Generated)
                ++run.generated;
            return true;
        } catch (const DbError &error) {
            writer.forget();
            if (lockedByAnotherProgram(error))
                return false;
            if (worthRetrying(error) && attempt < Attempts)
                continue;
            run.failures << PeriodicEntryFailure{row.value(KeyColumn).toString(), failureMessage(error)};
            return true;
        } catch (const std::exception &error) {
            writer.forget();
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
    EntryWriter writer(db, due.first(), today);
    for (qsizetype i = 0; i < due.size(); ++i) {
        if (!generateWithRetries(db, writer, due[i], run)) {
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
