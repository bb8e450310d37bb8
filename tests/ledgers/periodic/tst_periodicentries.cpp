// Periodic entries becoming journal entries: the dates' advance for every periodicity, the keys of
// the day, which entries are due, one entry per due entry and start, failures that stop nothing,
// and two programs starting together on one database.
#include "ledgers/journal/JournalKeys.h"
#include "ledgers/periodic/PeriodicAdvance.h"
#include "ledgers/periodic/PeriodicEntries.h"
#include "platform/db/Database.h"
#include "platform/db/SqlDates.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"

#include <QSqlQuery>
#include <QTest>
#include <future>
#include <latch>

using namespace parvela;
using parvela::db::Database;

namespace {

// Fixed day for every key and generation test, so results never depend on the clock; the expected
// keys show its form: QDate(2025, 8, 12) gives keys that begin 250812, followed by a four-digit
// counter.
const QDate Today(2025, 8, 12);

// Turns table text into a date; an empty text gives an invalid QDateTime, which the tables use for
// "no date". The format has no seconds, so table values must be written to the minute.
QDateTime at(const QString &text)
{
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Inverse of at(): an invalid date prints as an empty string, so an empty expected column means
// the result must have no date.
QString shown(const QDateTime &value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

// Adds a row for every back end to a data table whose first column is "backEnd"; `fill` adds the
// values of the other columns.
template <typename Fill>
void forEveryBackEnd(const char *name, Fill fill)
{
    // Each row is named "<back end name>/<name>" so failures show both parts, and the back end's
    // name fills the first column; `fill` must append the remaining columns in the order the table
    // declares them.
    for (const testing::BackEnd &backEnd : testing::backEnds())
        fill(QTest::newRow(qPrintable(backEnd.name + QLatin1Char('/') + QLatin1String(name))) << backEnd.name);
}

// An empty text stands for no date.
QVariant orNull(const QString &date)
{
    // A null variant typed as text, so the parameter is meant to reach the database as NULL rather
    // than as an empty string; the "no date" and no-end rows depend on this.
    return date.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(date);
}

// A company database as delivered, with its index on the periodic entries' next date.
class Company {
public:
    // The schema must be loaded before the index is created, because the index needs the
    // DIARIO_PROGRAMADO table to exist.
    explicit Company(const QString &tag) : m_scratch(testing::currentBackEnd(), tag)
    {
        testing::loadCompanySchema(db());
        db().execute("CREATE INDEX IX_DIARIO_PROGRAMADO_Fecha ON DIARIO_PROGRAMADO (Fecha)");
    }
    Database &db() { return m_scratch.database(); }
    const testing::ScratchDatabase &scratch() const { return m_scratch; }

    // Sender, concept, account and start date are the same for every entry; only the key, dates,
    // periodicity and amount vary. The detail "detalle <key>" and the amount let a generated
    // journal row be traced back to the entry that made it.
    void addPeriodic(const QString &key, const QString &next, const QString &periodicity,
                     const QString &end = QString(), double amount = -10)
    {
        db().execute("INSERT INTO DIARIO_PROGRAMADO (ID_DIARIO, Fecha, Importe, ID_REMITENTES, REMITENTESNombre,"
                     " ID_CONCEPTOS, ID_CONCEPTOS_BASE, CONCEPTOSConcepto, CONCEPTOSDetalle, ID_CUENTAS,"
                     " Periodicidad, FechaInicio, FechaFin) VALUES (?, ?, ?, '000001', 'Casa', 3, '-', 'Alquiler', ?,"
                     " 'Banco', ?, '2025-01-01 00:00:00', ?)",
                     {key, orNull(next), amount, "detalle " + key, periodicity, orNull(end)});
    }
    // Stores only a key, date and amount, which is enough to take up a number of the day for the
    // key tests.
    void addJournal(const QString &key)
    {
        db().execute("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe) VALUES (?, '2025-08-12 00:00:00', 1)", {key});
    }
    // The column name is pasted into the SQL, so only literal column names from the tests belong
    // here. The value goes through parseDateValue and shown() so every back end reads the same
    // way, to the minute.
    QString periodicDate(const QString &key, const QString &column = "Fecha")
    {
        return shown(db::parseDateValue(db().scalar("SELECT " + column + " FROM DIARIO_PROGRAMADO WHERE ID_DIARIO = ?", {key})));
    }
    int journalCount() { return db().scalar("SELECT COUNT(*) FROM DIARIO").toInt(); }
    // Sorted by key; keys have a fixed width, so text order matches counter order (for example,
    // 2508120009 comes before 2508120010).
    QStringList journalKeys()
    {
        QStringList keys;
        QSqlQuery query = db().run("SELECT ID_DIARIO FROM DIARIO ORDER BY ID_DIARIO");
        while (query.next())
            keys << query.value(0).toString();
        return keys;
    }

private:
    // Owns the scratch database; db() and scratch() hand out references that are valid only while
    // this Company lives.
    testing::ScratchDatabase m_scratch;
};

} // namespace

// Each _data slot that calls addBackEndRows or forEveryBackEnd repeats its test once per back end,
// each time on a new Company database. advance needs no database, so it runs once.
class TestPeriodicEntries : public QObject {
    Q_OBJECT
private slots:
    void advance_data();
    void advance();
    void journalKeys_data();
    void journalKeys();
    // These tests need only the back end column, which the shared helper adds.
    void fullDayIsRefused_data() { testing::addBackEndRows(); }
    void fullDayIsRefused();
    void dayFillingUpDuringARun_data() { testing::addBackEndRows(); }
    void dayFillingUpDuringARun();
    void dueEntries_data();
    void dueEntries();
    void oneEntryPerDueEntryAndStart_data() { testing::addBackEndRows(); }
    void oneEntryPerDueEntryAndStart();
    void failingEntryStopsNothing_data() { testing::addBackEndRows(); }
    void failingEntryStopsNothing();
    void concurrentStartsMakeEachEntryOnce_data() { testing::addBackEndRows(); }
    void concurrentStartsMakeEachEntryOnce();
    void keyTakenMeanwhileIsGivenAgainInTheDay_data() { testing::addBackEndRows(); }
    void keyTakenMeanwhileIsGivenAgainInTheDay();
    void lockedDatabaseStopsAtTheFirstRefusal_data() { testing::addBackEndRows(); }
    void lockedDatabaseStopsAtTheFirstRefusal();
};

// Month-based rows clamp to the last day of the target month and don't remember the original day.
// For example, 2025-01-31 becomes 2025-02-28, and from 2025-02-28 the next month gives 2025-03-28,
// not the 31st. "Una vez" keeps the next date but sets the end to one day before it, replacing any
// later end and keeping the time. A periodicity in another case, with a trailing space, or empty
// leaves both dates unchanged.
void TestPeriodicEntries::advance_data()
{
    QTest::addColumn<QString>("periodicity");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("nextAfter");
    QTest::addColumn<QString>("endAfter");

    QTest::newRow("weekly") << "Semanal" << "2025-12-29 00:00" << "" << "2026-01-05 00:00" << "";
    QTest::newRow("fortnightly") << "Quincenal" << "2025-02-20 00:00" << "" << "2025-03-07 00:00" << "";
    QTest::newRow("monthly, month end") << "Mensual" << "2025-01-31 00:00" << "" << "2025-02-28 00:00" << "";
    QTest::newRow("monthly, leap year") << "Mensual" << "2024-01-31 00:00" << "" << "2024-02-29 00:00" << "";
    QTest::newRow("monthly from a clamped day") << "Mensual" << "2025-02-28 00:00" << "" << "2025-03-28 00:00" << "";
    QTest::newRow("two months over the year") << "Bimensual" << "2025-12-31 00:00" << "" << "2026-02-28 00:00" << "";
    QTest::newRow("quarterly") << "Trimestral" << "2025-11-30 00:00" << "2030-01-01 00:00" << "2026-02-28 00:00" << "2030-01-01 00:00";
    QTest::newRow("half-yearly") << "Semestral" << "2025-08-31 00:00" << "" << "2026-02-28 00:00" << "";
    QTest::newRow("yearly from 29 February") << "Anual" << "2024-02-29 00:00" << "" << "2025-02-28 00:00" << "";
    QTest::newRow("time of day kept") << "Mensual" << "2025-03-30 10:30" << "" << "2025-04-30 10:30" << "";
    // The result keeps the wall-clock time 02:30 seven days later, even though the daylight saving
    // change falls in between.
    QTest::newRow("daylight saving night") << "Semanal" << "2025-03-23 02:30" << "" << "2025-03-30 02:30" << "";
    QTest::newRow("once") << "Una vez" << "2025-08-12 00:00" << "" << "2025-08-12 00:00" << "2025-08-11 00:00";
    QTest::newRow("once, end replaced") << "Una vez" << "2025-03-01 09:00" << "2026-01-01 00:00" << "2025-03-01 09:00" << "2025-02-28 09:00";
    QTest::newRow("other case") << "mensual" << "2025-01-31 00:00" << "" << "2025-01-31 00:00" << "";
    QTest::newRow("trailing space") << "Mensual " << "2025-01-31 00:00" << "" << "2025-01-31 00:00" << "";
    QTest::newRow("empty") << "" << "2025-01-31 00:00" << "2025-06-01 00:00" << "2025-01-31 00:00" << "2025-06-01 00:00";
}

// Pure date arithmetic, with no database involved. The braces pass next first and end second.
void TestPeriodicEntries::advance()
{
    QFETCH(QString, periodicity);
    QFETCH(QString, next);
    QFETCH(QString, end);
    QFETCH(QString, nextAfter);
    QFETCH(QString, endAfter);
    const PeriodicDates after = AdvancePeriodicDates(periodicity, {at(next), at(end)});
    QCOMPARE(shown(after.next), nextAfter);
    QCOMPARE(shown(after.end), endAfter);
}

// Keys from the neighbouring days (the 11th and 13th) don't count, so the 12th starts at 0001.
// Fifteen keys in a row give 0016. The 2009 row checks that the year's leading zero survives:
// 0908120009 is followed by 0908120010.
void TestPeriodicEntries::journalKeys_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    QStringList fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen << QStringLiteral("25081200%1").arg(i, 2, 10, QLatin1Char('0'));
    forEveryBackEnd("first of the day", [](QTestData &row) -> QTestData & {
        return row << QStringList{"2508110007", "2508130001"} << QDate(2025, 8, 12) << "2508120001";
    });
    forEveryBackEnd("after fifteen", [&](QTestData &row) -> QTestData & {
        return row << fifteen << QDate(2025, 8, 12) << "2508120016";
    });
    forEveryBackEnd("year with a leading zero", [](QTestData &row) -> QTestData & {
        return row << QStringList{"0908120009"} << QDate(2009, 8, 12) << "0908120010";
    });
}

void TestPeriodicEntries::journalKeys()
{
    QFETCH(QStringList, stored);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    // Each row gets its own database, so the stored keys of one row never leak into another.
    Company company("keys");
    for (const QString &key : stored)
        company.addJournal(key);
    QCOMPARE(NextJournalEntryKey(date, company.db()), expected);
}

// 9999 is the day's last number, so no key is left. The generation doesn't pass the exception on:
// it records one failure for the entry, makes no row, and leaves the entry's date unchanged so it
// is still due.
void TestPeriodicEntries::fullDayIsRefused()
{
    Company company("fullday");
    company.addJournal("2508129999");
    QVERIFY_THROWS_EXCEPTION(JournalDayFull, NextJournalEntryKey(Today, company.db()));
    company.addPeriodic("000001", "2025-08-12 00:00:00", "Mensual");
    const PeriodicEntriesRun run = GenerateDueEntries(company.db(), Today);
    QCOMPARE(run.generated, 0);
    QCOMPARE(run.failures.size(), 1);
    QCOMPARE(company.journalKeys(), QStringList{"2508129999"});
    QCOMPARE(company.periodicDate("000001"), QStringLiteral("2025-08-12 00:00"));
}

// The rows show that an entry is due when its next date is at or before midnight of the start day
// (10:00 the same day is not due) and its end, if any, is strictly after that midnight. An entry
// with no next date is never due.
void TestPeriodicEntries::dueEntries_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("due");

    // The inner lambda copies the pointers; they point to string literals, so they stay valid when
    // the row is filled later.
    const auto row = [](const char *next, const char *end, bool due) {
        return [=](QTestData &data) -> QTestData & { return data << QString(next) << QString(end) << due; };
    };
    forEveryBackEnd("today", row("2025-08-12 00:00:00", "", true));
    forEveryBackEnd("long ago", row("2019-01-31 00:00:00", "", true));
    forEveryBackEnd("later today", row("2025-08-12 10:00:00", "", false));
    forEveryBackEnd("tomorrow", row("2025-08-13 00:00:00", "", false));
    forEveryBackEnd("end after", row("2025-08-12 00:00:00", "2025-08-13 00:00:00", true));
    forEveryBackEnd("end on the day", row("2025-08-12 00:00:00", "2025-08-12 00:00:00", false));
    forEveryBackEnd("ended", row("2025-08-01 00:00:00", "2025-07-31 00:00:00", false));
    forEveryBackEnd("no date", row("", "", false));
}

// No row may report a failure, not even the one with no date, and the journal must hold exactly
// the generated rows.
void TestPeriodicEntries::dueEntries()
{
    QFETCH(QString, next);
    QFETCH(QString, end);
    QFETCH(bool, due);
    Company company("due");
    company.addPeriodic("000001", next, "Mensual", end);
    const PeriodicEntriesRun run = GenerateDueEntries(company.db(), Today);
    QVERIFY(run.failures.isEmpty());
    QCOMPARE(run.generated, due ? 1 : 0);
    QCOMPARE(company.journalCount(), run.generated);
}

// With four keys already taken, the generated keys start at 0005. The reference column is added
// with a different case in each table, and the results show its value copied into the journal.
void TestPeriodicEntries::oneEntryPerDueEntryAndStart()
{
    Company company("generate");
    for (int i = 1; i <= 4; ++i)
        company.addJournal(QStringLiteral("250812000%1").arg(i));
    company.db().execute("ALTER TABLE DIARIO ADD Referencia VARCHAR(20)");
    company.db().execute("ALTER TABLE DIARIO_PROGRAMADO ADD referencia VARCHAR(20)");
    // Two months behind: one run makes one row dated with the entry's own date (2025-06-30, not
    // the start day) and moves it on one period only, to 2025-07-30, which is still due.
    company.addPeriodic("000001", "2025-06-30 00:00:00", "Mensual");   // two months behind
    company.addPeriodic("000002", "2025-08-12 00:00:00", "Una vez");
    company.addPeriodic("000003", "2025-08-05 09:15:00", "Semanal", "", 1250.5);
    company.addPeriodic("000004", "2025-08-12 00:00:00", "Cada luna");
    company.addPeriodic("000005", "2025-08-20 00:00:00", "Mensual");   // not yet
    // Each entry gets a reference "R-<key>", so every copied row can be checked against its
    // source.
    for (const QString key : {"000001", "000002", "000003", "000004", "000005"})
        company.db().execute("UPDATE DIARIO_PROGRAMADO SET referencia = ? WHERE ID_DIARIO = ?", {"R-" + key, key});

    // Rows are made in the order of the periodic entries' keys, not their dates. In date order,
    // 000003 (2025-08-05) would have taken 2508120006.
    const PeriodicEntriesRun first = GenerateDueEntries(company.db(), Today);
    QVERIFY(first.failures.isEmpty());
    QCOMPARE(first.generated, 4);
    // The filter skips the four rows stored beforehand; text comparison works because every key
    // has the same width.
    QSqlQuery made = company.db().run("SELECT ID_DIARIO, Fecha, Importe, REMITENTESNombre, ID_CONCEPTOS, CONCEPTOSDetalle,"
                                      " ID_CUENTAS, Referencia FROM DIARIO WHERE ID_DIARIO > '2508120004' ORDER BY ID_DIARIO");
    const QList<QStringList> expected{
        {"2508120005", "2025-06-30 00:00", "-10", "Casa", "3", "detalle 000001", "Banco", "R-000001"},
        {"2508120006", "2025-08-12 00:00", "-10", "Casa", "3", "detalle 000002", "Banco", "R-000002"},
        {"2508120007", "2025-08-05 09:15", "1250.5", "Casa", "3", "detalle 000003", "Banco", "R-000003"},
        {"2508120008", "2025-08-12 00:00", "-10", "Casa", "3", "detalle 000004", "Banco", "R-000004"},
    };
    for (const QStringList &row : expected) {
        QVERIFY(made.next());
        // The date goes through the same parse and format as periodicDate, so the expected text is
        // the same on every back end.
        const QStringList got{made.value(0).toString(), shown(db::parseDateValue(made.value(1))), made.value(2).toString(),
                              made.value(3).toString(), made.value(4).toString(), made.value(5).toString(),
                              made.value(6).toString(), made.value(7).toString()};
        QCOMPARE(got, row);
    }
    // Exactly four rows: 000005 (2025-08-20) is not due yet.
    QVERIFY(!made.next());
    QCOMPARE(company.periodicDate("000001"), QStringLiteral("2025-07-30 00:00"));
    QCOMPARE(company.periodicDate("000002"), QStringLiteral("2025-08-12 00:00"));
    // The single entry's end becomes the day before its date, so by the rule in dueEntries it is
    // no longer due.
    QCOMPARE(company.periodicDate("000002", "FechaFin"), QStringLiteral("2025-08-11 00:00"));
    // Weekly from 2025-08-05 09:15 lands on 2025-08-12 09:15, which is after midnight of the start
    // day, so it is not due again.
    QCOMPARE(company.periodicDate("000003"), QStringLiteral("2025-08-12 09:15"));
    QCOMPARE(company.periodicDate("000004"), QStringLiteral("2025-08-12 00:00"));

    // The same day again: the entry still behind catches up one more period, the unknown
    // periodicity makes one more, the others none.
    const PeriodicEntriesRun second = GenerateDueEntries(company.db(), Today);
    // 000001 goes from 07-30 to 08-30. 000004 has an unknown periodicity, so its dates never move
    // and it stays due at every start; that is why the third run makes one row.
    QCOMPARE(second.generated, 2);
    QCOMPARE(company.journalKeys().mid(8), (QStringList{"2508120009", "2508120010"}));
    QCOMPARE(company.periodicDate("000001"), QStringLiteral("2025-08-30 00:00"));
    const PeriodicEntriesRun third = GenerateDueEntries(company.db(), Today);
    QCOMPARE(third.generated, 1);
}

// The keys given one after another in a run stop at the day's last number as a single key does.
void TestPeriodicEntries::dayFillingUpDuringARun()
{
    // With 9998 taken, the first due entry gets 9999. The other two hit a full day and become two
    // failures; they keep their dates while 000001 moves on a month.
    Company company("fillsup");
    company.addJournal("2508129998");
    for (const QString key : {"000001", "000002", "000003"})
        company.addPeriodic(key, "2025-08-12 00:00:00", "Mensual");
    const PeriodicEntriesRun run = GenerateDueEntries(company.db(), Today);
    QCOMPARE(run.generated, 1);
    QCOMPARE(run.failures.size(), 2);
    QCOMPARE(company.journalKeys(), (QStringList{"2508129998", "2508129999"}));
    QCOMPARE(company.periodicDate("000001"), QStringLiteral("2025-09-12 00:00"));
    QCOMPARE(company.periodicDate("000003"), QStringLiteral("2025-08-12 00:00"));
}

void TestPeriodicEntries::failingEntryStopsNothing()
{
    // 000002's Lote stays NULL, so only its journal insert breaks the NOT NULL rule.
    Company company("failing");
    // A column the journal requires and one periodic entry leaves empty.
    company.db().execute("ALTER TABLE DIARIO ADD Lote INTEGER NOT NULL DEFAULT 0");
    company.db().execute("ALTER TABLE DIARIO_PROGRAMADO ADD Lote INTEGER");
    for (const QString key : {"000001", "000002", "000003"})
        company.addPeriodic(key, "2025-08-01 00:00:00", "Mensual");
    company.db().execute("UPDATE DIARIO_PROGRAMADO SET Lote = 7 WHERE ID_DIARIO <> '000002'");

    const PeriodicEntriesRun run = GenerateDueEntries(company.db(), Today);
    QCOMPARE(run.generated, 2);
    QCOMPARE(run.failures.size(), 1);
    QCOMPARE(run.failures.first().key, QStringLiteral("000002"));
    QVERIFY(!run.failures.first().message.isEmpty());
    // The failed entry takes no number: the two successful rows hold consecutive keys, and the
    // mended entry later gets 0003.
    QCOMPARE(company.journalKeys(), (QStringList{"2508120001", "2508120002"}));
    QCOMPARE(company.periodicDate("000001"), QStringLiteral("2025-09-01 00:00"));
    QCOMPARE(company.periodicDate("000002"), QStringLiteral("2025-08-01 00:00"));   // untouched
    QCOMPARE(company.periodicDate("000003"), QStringLiteral("2025-09-01 00:00"));

    // Mended, it is made at the next start.
    company.db().execute("UPDATE DIARIO_PROGRAMADO SET Lote = 8 WHERE ID_DIARIO = '000002'");
    const PeriodicEntriesRun next = GenerateDueEntries(company.db(), Today);
    QCOMPARE(next.generated, 1);
    QVERIFY(next.failures.isEmpty());
    // Lote 8 shows that the mended value is copied into the journal row.
    QCOMPARE(company.db().scalar("SELECT Lote FROM DIARIO WHERE ID_DIARIO = '2508120003'").toInt(), 8);
}

void TestPeriodicEntries::concurrentStartsMakeEachEntryOnce()
{
    // Odd keys are monthly and even keys are one-off; the amount -i is unique per entry, so
    // distinct amounts count distinct entries. For 60 entries, 30 should move to 2025-09-01 and 30
    // should end on 2025-07-31.
    Company company("race");
    constexpr int Entries = 60;
    for (int i = 1; i <= Entries; ++i)
        company.addPeriodic(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), "2025-08-01 00:00:00",
                            i % 2 ? "Mensual" : "Una vez", QString(), -i);

    // Two programs, each with its own connection, start at the same moment.
    std::latch start(2);
    const auto startProgram = [&] {
        auto connection = company.scratch().openAnother();
        start.arrive_and_wait();
        return GenerateDueEntries(*connection, Today);
    };
    auto first = std::async(std::launch::async, startProgram);
    auto second = std::async(std::launch::async, startProgram);
    // A deadlock makes these checks fail after two minutes instead of hanging.
    QVERIFY(first.wait_for(std::chrono::minutes(2)) == std::future_status::ready);
    QVERIFY(second.wait_for(std::chrono::minutes(2)) == std::future_status::ready);
    const PeriodicEntriesRun a = first.get();
    const PeriodicEntriesRun b = second.get();
    QVERIFY(a.failures.isEmpty() && b.failures.isEmpty());
    // The two runs together make each entry exactly once, with no failures on either side.
    QCOMPARE(a.generated + b.generated, Entries);

    QCOMPARE(company.journalCount(), Entries);
    // Each periodic entry's amount appears once in the journal, and every entry moved on once.
    QCOMPARE(company.db().scalar("SELECT COUNT(DISTINCT Importe) FROM DIARIO").toInt(), Entries);
    QCOMPARE(company.db().scalar("SELECT COUNT(*) FROM DIARIO_PROGRAMADO WHERE Fecha = '2025-09-01 00:00:00'").toInt(), Entries / 2);
    QCOMPARE(company.db().scalar("SELECT COUNT(*) FROM DIARIO_PROGRAMADO WHERE FechaFin = '2025-07-31 00:00:00'").toInt(), Entries / 2);
    // After both runs nothing is left due, so a third start makes nothing.
    QVERIFY(GenerateDueEntries(company.db(), Today).generated == 0);
}

// Another program saves the key of the day that the generation has just computed: the entry is
// made under the day's next key.
void TestPeriodicEntries::keyTakenMeanwhileIsGivenAgainInTheDay()
{
    // The other connection inserts the key 2508120001 in a transaction and holds it uncommitted,
    // so the generation computes the same key and waits on it. After the commit, the entry is made
    // under 0002 in the same run, with no failure.
    Company company("rekey");
    company.addPeriodic("000001", "2025-08-01 00:00:00", "Mensual");
    auto other = company.scratch().openAnother();
    other->beginTransaction();
    other->execute("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe) VALUES ('2508120001', '2025-08-12 00:00:00', 5)");

    auto generation = std::async(std::launch::async, [&] {
        auto connection = company.scratch().openAnother();
        return GenerateDueEntries(*connection, Today);
    });
    QTest::qWait(300);   // the generation now waits for the other program's key
    other->commit();
    QVERIFY(generation.wait_for(std::chrono::minutes(1)) == std::future_status::ready);
    const PeriodicEntriesRun run = generation.get();
    QVERIFY(run.failures.isEmpty());
    QCOMPARE(run.generated, 1);
    QCOMPARE(company.journalKeys(), (QStringList{"2508120001", "2508120002"}));
    // Amount -10 identifies the periodic entry's row; the other program's row has amount 5.
    QCOMPARE(company.db().scalar("SELECT Importe FROM DIARIO WHERE ID_DIARIO = '2508120002'").toDouble(), -10.0);
}

// Another program keeps the database (or the periodic entries' rows) locked for the whole start:
// the generation gives up at the first refusal instead of waiting again for every entry, and the
// entries stay due for the next start.
void TestPeriodicEntries::lockedDatabaseStopsAtTheFirstRefusal()
{
    // The other connection's update touches every periodic row and holds them inside an open
    // transaction for the whole run.
    Company company("locked");
    for (const QString key : {"000001", "000002", "000003"})
        company.addPeriodic(key, "2025-08-01 00:00:00", "Mensual");
    auto other = company.scratch().openAnother();
    other->beginTransaction();
    other->execute("UPDATE DIARIO_PROGRAMADO SET Importe = Importe");

    auto generation = std::async(std::launch::async, [&] {
        auto connection = company.scratch().openAnother();
        return GenerateDueEntries(*connection, Today);
    });
    // The run must finish on its own while the lock is still held; two minutes bounds the wait.
    QVERIFY(generation.wait_for(std::chrono::minutes(2)) == std::future_status::ready);
    const PeriodicEntriesRun run = generation.get();
    // The rollback comes only after the result is read, so the whole run took place under the
    // lock.
    other->rollback();
    QCOMPARE(run.generated, 0);
    QVERIFY(run.failures.isEmpty());
    // Locked entries are counted apart from failures: all three are left due, none is reported as
    // failed.
    QCOMPARE(run.leftLocked, 3);
    QCOMPARE(company.journalCount(), 0);
    QCOMPARE(company.periodicDate("000003"), QStringLiteral("2025-08-01 00:00"));

    // Once the lock is gone, the same day's next start makes all three.
    const PeriodicEntriesRun next = GenerateDueEntries(company.db(), Today);
    QCOMPARE(next.generated, 3);
    QCOMPARE(next.leftLocked, 0);
}

// Runs with a QCoreApplication and no GUI; QTest::qWait above still processes events while it
// waits.
QTEST_GUILESS_MAIN(TestPeriodicEntries)
#include "tst_periodicentries.moc"
