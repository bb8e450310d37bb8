// The journal's text index, left empty by the upgrade, is filled on a thread of its own after the
// main window shows: the program's writes meanwhile end up in it exactly once, the status bar
// tells how far it has come, a stop keeps what was done for the next start, and there is nothing
// to fill on a server or with a complete index. The pieces the program's saves add to the index
// are merged on that thread, not by the saves.
#include "shell/DatabaseMaintenance.h"
#include "shell/JournalIndexFill.h"
#include "ledgers/search/TextIndex.h"
#include "platform/db/Database.h"
#include "platform/db/TextIndexFill.h"
#include "platform/db/TransactionGuard.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace parvela;
using testing::ScratchDatabase;

namespace {

const QString IndexTable = QStringLiteral("DIARIO_TEXTO");

// A company of that many entries, upgraded: its journal index is still to be filled.
std::unique_ptr<ScratchDatabase> upgradedCompany(const testing::BackEnd &backEnd, int entries)
{
    auto scratch = std::make_unique<ScratchDatabase>(backEnd, "indexfill");
    db::Database &db = scratch->database();
    testing::loadCompanySchema(db);
    {
        db::TransactionGuard transaction(db);
        QSqlQuery insert = db.prepare("INSERT INTO DIARIO (ID_DIARIO, CONCEPTOSConcepto, REMITENTESNombre) VALUES (?, ?, ?)");
        for (int i = 0; i < entries; ++i)
            db.executePrepared(insert, {QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0')),
                                        QStringLiteral("concepto %1").arg(i % 97), QStringLiteral("nombre %1").arg(i % 13)});
        transaction.commit();
    }
    ApplyUpgradeScripts(db, QDir(testing::dataFolder()).filePath(QStringLiteral("Version.mdb")));
    return scratch;
}

db::TextIndexState indexState(db::Database &db)
{
    return db::textIndexState(db, IndexTable);
}

void checkIndexMatchesTheTable(db::Database &db)
{
    db.execute(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)").arg(IndexTable));
}

void completeTheIndex(db::Database &db)
{
    const db::TextIndexSource source = TextIndex::forTable(QStringLiteral("DIARIO")).source();
    for (auto state = indexState(db); state == db::TextIndexState::Filling;)
        state = db::advanceTextIndex(db, source, 100, 100).state;
    QCOMPARE(indexState(db), db::TextIndexState::Complete);
}

// The pieces (FTS5's segments) the index is made of: each save adds one.
int piecesOfTheIndex(db::Database &db)
{
    return db.scalar(QStringLiteral("SELECT count(DISTINCT segid) FROM %1_idx").arg(IndexTable)).toInt();
}

} // namespace

class TestJournalIndexFill : public QObject {
    Q_OBJECT
private slots:
    void fillsBesideTheProgramsWrites();
    void stoppedFillGoesOnAtTheNextStart();
    void nothingToFill_data();
    void nothingToFill();
    void savesLeaveMergingToTheUpkeep();
};

void TestJournalIndexFill::fillsBesideTheProgramsWrites()
{
    const auto company = upgradedCompany(testing::backEnds().first(), 5000);
    db::Database &db = company->database();
    QLabel label;
    JournalIndexFill fill(db, &label);
    QSignalSpy ended(&fill, &JournalIndexFill::ended);
    fill.start();
    QVERIFY(fill.isFilling());
    bool told = false;
    int written = 0;
    QElapsedTimer waited;
    waited.start();
    while (ended.isEmpty() && waited.elapsed() < 120000) {
        told = told || label.text().contains(QLatin1Char('%'));
        QTest::qWait(2);
        // Saving, changing and deleting entries, as a person does while the index fills; a few hundred
        // of them, so that on a busy machine the fill is not left chasing writes the test alone makes.
        if (written >= 300)
            continue;
        const QString key = QStringLiteral("N%1").arg(written++, 7, 10, QLatin1Char('0'));
        db.execute("INSERT INTO DIARIO (ID_DIARIO, CONCEPTOSConcepto) VALUES (?, 'nuevo')", {key});
        db.execute("UPDATE DIARIO SET CONCEPTOSConcepto = 'cambiado' WHERE ID_DIARIO = ?",
                   {QStringLiteral("K%1").arg(written * 37 % 5000, 7, 10, QLatin1Char('0'))});
        db.execute("DELETE FROM DIARIO WHERE ID_DIARIO = ?", {QStringLiteral("K%1").arg(written * 53 % 5000, 7, 10, QLatin1Char('0'))});
    }
    QCOMPARE(ended.size(), 1);
    QVERIFY(told);
    QVERIFY(written > 10);
    QVERIFY(label.text().isEmpty());
    QVERIFY(!fill.isFilling());
    QCOMPARE(indexState(db), db::TextIndexState::Complete);
    checkIndexMatchesTheTable(db);
}

void TestJournalIndexFill::stoppedFillGoesOnAtTheNextStart()
{
    const auto company = upgradedCompany(testing::backEnds().first(), 40000);
    db::Database &db = company->database();
    const db::TextIndexSource source = TextIndex::forTable(QStringLiteral("DIARIO")).source();
    QLabel label;
    {
        JournalIndexFill fill(db, &label);
        fill.start();
        QTRY_VERIFY(!label.text().isEmpty());
        fill.stop();
        QVERIFY(label.text().isEmpty());
    }
    QCOMPARE(indexState(db), db::TextIndexState::Filling);
    const db::TextIndexProgress stopped = db::textIndexProgress(db, source);
    QVERIFY(stopped.done > 0 && stopped.done < stopped.total);

    JournalIndexFill again(db, &label);
    QSignalSpy ended(&again, &JournalIndexFill::ended);
    again.start();
    QVERIFY(ended.wait(60000));
    QCOMPARE(indexState(db), db::TextIndexState::Complete);
    checkIndexMatchesTheTable(db);
}

void TestJournalIndexFill::nothingToFill_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<bool>("filledBefore");
    // SQLite once its index is complete; MariaDB has none.
    for (const testing::BackEnd &backEnd : testing::backEnds())
        QTest::newRow(qPrintable(backEnd.name)) << backEnd.name << (backEnd.engine == db::Engine::Sqlite);
}

void TestJournalIndexFill::nothingToFill()
{
    QFETCH(bool, filledBefore);
    const auto company = upgradedCompany(testing::currentBackEnd(), 10);
    db::Database &db = company->database();
    if (filledBefore)
        completeTheIndex(db);
    JournalIndexFill fill(db, nullptr);
    fill.start();
    QVERIFY(!fill.isFilling());
}

// Saves add pieces to a complete index and leave them as they are; the upkeep started with the
// window merges them.
void TestJournalIndexFill::savesLeaveMergingToTheUpkeep()
{
    const auto company = upgradedCompany(testing::backEnds().first(), 200);
    db::Database &db = company->database();
    completeTheIndex(db);
    const int before = piecesOfTheIndex(db);
    constexpr int Saves = 24;
    for (int i = 0; i < Saves; ++i)
        db.execute("INSERT INTO DIARIO (ID_DIARIO, CONCEPTOSConcepto) VALUES (?, 'guardado')", {QStringLiteral("S%1").arg(i)});
    QCOMPARE(piecesOfTheIndex(db), before + Saves);
    JournalIndexFill upkeep(db, nullptr);
    upkeep.start();
    QTRY_VERIFY_WITH_TIMEOUT(piecesOfTheIndex(db) < before + 4, 20000);
    // It merges what later saves add too.
    for (int i = 0; i < Saves; ++i)
        db.execute("INSERT INTO DIARIO (ID_DIARIO, CONCEPTOSConcepto) VALUES (?, 'después')", {QStringLiteral("T%1").arg(i)});
    QTRY_VERIFY_WITH_TIMEOUT(piecesOfTheIndex(db) < before + 4, 20000);
    upkeep.stop();
    checkIndexMatchesTheTable(db);
}

QTEST_MAIN(TestJournalIndexFill)
#include "tst_journalindexfill.moc"
