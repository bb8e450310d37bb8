// The journal's text index answers a search with exactly the rows the conditions alone give: texts
// with accents, ñ, €, CJK, quotes, wildcards and backslashes, every letter of the Latin, Greek,
// Cyrillic, Armenian and Georgian blocks in both cases, short texts that fall back to reading every row, and the index kept
// in step by inserts, changes and deletes, and by a rebuild of the file. The index is filled after the
// upgrade a few rows at a time: rows written meanwhile on either side of the fill end up in it
// exactly once, also when the program's saves break the fill's steps off, and searches read every
// row until it is complete. Its pieces are merged apart from the saves, which break merges off too.
#include "ledgers/search/BrowseSearchDataSet.h"
#include "ledgers/search/SearchConditions.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/SqliteFileOps.h"
#include "platform/db/SqliteGiveWay.h"
#include "platform/db/TextIndexFill.h"
#include "platform/db/TextIndexStateCache.h"
#include "shell/DatabaseMaintenance.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"

#include <QDir>
#include <QSet>
#include <QTest>
#include <atomic>
#include <optional>
#include <random>
#include <thread>

using namespace parvela;

namespace {

const QString JournalSql = QStringLiteral("SELECT * FROM DIARIO\n");
const QString IndexTable = QStringLiteral("DIARIO_TEXTO");

QString versionDatabase()
{
    return QDir(testing::dataFolder()).filePath(QStringLiteral("Version.mdb"));
}

db::TextIndexState indexState(db::Database &db)
{
    return db::textIndexState(db, IndexTable);
}

// FTS5 reads every row of the table and fails unless the index holds exactly those rows' texts.
void checkIndexMatchesTheTable(db::Database &db)
{
    db.execute(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)").arg(IndexTable));
}

// Writes leave the index's pieces to be merged apart, also once it is complete: FTS5 merges on a
// write only a level that holds 64 of them.
void checkWritesLeaveMerging(db::Database &db)
{
    for (const auto &[setting, value] : {std::pair{"automerge", 0}, std::pair{"crisismerge", 64}})
        QCOMPARE(db.scalar(QStringLiteral("SELECT v FROM %1_config WHERE k = ?").arg(IndexTable), {QString::fromLatin1(setting)}).toInt(),
                 value);
}

// The letters of the Latin, Greek, Cyrillic, Armenian and Georgian blocks that have another case.
QList<QChar> casedLetters()
{
    QList<QChar> letters;
    for (const auto &[first, last] : {std::pair{0xC0, 0x24F}, std::pair{0x370, 0x3FF}, std::pair{0x400, 0x58F},
                                      std::pair{0x10A0, 0x10FF}, std::pair{0x1E00, 0x1FFF}}) {
        for (int code = first; code <= last; ++code) {
            const QChar c(code);
            if (c.isLetter() && (c.toUpper() != c || c.toLower() != c))
                letters << c;
        }
    }
    return letters;
}

} // namespace

class TestTextIndex : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameRowsWithTheIndex_data();
    void sameRowsWithTheIndex();
    void everyLetterInBothCases();
    void keptInStepAndRebuilt();
    void filledWhileWritten();
    void filledWhileSavesBreakStepsOff();
    void completeIndexFromBeforeTheFill();
    void knownStateFollowsTheFile();

private:
    db::Database &db() { return m_scratch->database(); }
    void addEntry(const QString &text, const QString &name = {}, double amount = 0, int conceptId = 0);
    SearchStatement statement(const QString &text, bool withIndex) const;
    QSet<QString> keysOf(const SearchStatement &statement);
    // The rows found with and without the index, compared; the rows.
    // Whether the index is used is checked when given.
    QSet<QString> compare(const QString &text, std::optional<bool> indexExpected);

    std::unique_ptr<testing::ScratchDatabase> m_scratch;
    QList<SearchField> m_fields;
    TextIndex m_index;
    int m_nextKey = 0;
};

void TestTextIndex::addEntry(const QString &text, const QString &name, double amount, int conceptId)
{
    db().execute("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, REMITENTESNombre, ID_CONCEPTOS, CONCEPTOSConcepto, "
                 "CONCEPTOSDetalle) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {QStringLiteral("E%1").arg(++m_nextKey, 6, 10, QLatin1Char('0')), QDate(2024, 5, 1), amount,
                  name.isEmpty() ? QVariant() : QVariant(name), conceptId, text, QStringLiteral("detalle ") + name});
}

void TestTextIndex::initTestCase()
{
    m_scratch = std::make_unique<testing::ScratchDatabase>(testing::backEnds().first(), "textindex");
    testing::loadCompanySchema(db());
    // Rows before the upgrade and while the index is filled are read into it by the fill, those
    // after by the triggers.
    addEntry("Gasolinera Ñandú", "PIÑA S.L.", 45.5, 3);
    addEntry("Café «El Molino»", "O'Brien", -12.25, 4);
    addEntry("Cuota 10 € mensual", "Ayuntamiento", 10, 5);
    ApplyUpgradeScripts(db(), versionDatabase());
    addEntry("東京都庁 visita", "株式会社", 1e20, 6);
    addEntry("Descuento 100% aplicado", "a_b c", 100, 7);
    addEntry("Ruta C:\\Datos\\2024", "\"Comillas\" dobles", 0.5, 8);
    addEntry("gasolina sin plomo", "Repsol", 60, 9);
    addEntry("ÁRBOL de navidad", "ñoño", 3, 10);
    addEntry("Texto con rank y Fila", "Filas_Indice", 2, 11);
    for (const QChar c : casedLetters())
        addEntry(QStringLiteral("q") + c + QStringLiteral("z"));

    db::BrowseSet set(db());
    set.open(JournalSql + QStringLiteral(" WHERE 1 = 0"));
    BrowseSearchDataSet dataSet(set, db());
    for (const SearchField &field : dataSet.searchFields()) {
        if (field.isListedByDefault())
            m_fields << field;
    }
    // Searches read every row while the index lacks some.
    QCOMPARE(indexState(db()), db::TextIndexState::Filling);
    QVERIFY(!dataSet.textIndex(JournalSql).isValid());
    const db::TextIndexSource source = TextIndex::forTable(QStringLiteral("DIARIO")).source();
    while (db::advanceTextIndex(db(), source, 50, 8).state == db::TextIndexState::Filling)
        QVERIFY(!dataSet.textIndex(JournalSql).isValid());
    m_index = dataSet.textIndex(JournalSql);
    QVERIFY(m_index.isValid());
}

SearchStatement TestTextIndex::statement(const QString &text, bool withIndex) const
{
    SearchConditions conditions(QStringLiteral("MSACCESS"), m_scratch->database().dialect());
    if (withIndex)
        conditions.setTextIndex(m_index);
    return conditions.build(JournalSql, m_fields, text);
}

QSet<QString> TestTextIndex::keysOf(const SearchStatement &statement)
{
    QSet<QString> keys;
    QSqlQuery query = db().run(statement.sql, statement.values);
    while (query.next())
        keys.insert(query.value(QStringLiteral("ID_DIARIO")).toString());
    return keys;
}

QSet<QString> TestTextIndex::compare(const QString &text, std::optional<bool> indexExpected)
{
    const SearchStatement indexed = statement(text, true);
    const SearchStatement scanned = statement(text, false);
    if (indexExpected && indexed.sql.contains(QLatin1String(" MATCH ")) != *indexExpected) {
        QTest::qFail(qPrintable(QStringLiteral("the index use for «%1» is not as expected").arg(text)), __FILE__, __LINE__);
        return {};
    }
    const QSet<QString> withIndex = keysOf(indexed);
    const QSet<QString> withoutIndex = keysOf(scanned);
    if (withIndex != withoutIndex)
        QTest::qFail(qPrintable(QStringLiteral("«%1»: %2 rows with the index, %3 without")
                                    .arg(text).arg(withIndex.size()).arg(withoutIndex.size())),
                     __FILE__, __LINE__);
    return withoutIndex;
}

void TestTextIndex::sameRowsWithTheIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<int>("rows");
    QTest::newRow("ñ, other case") << "ÑANDÚ" << true << 1;
    QTest::newRow("ñ in a name") << "piña" << true << 1;
    QTest::newRow("accent, other case") << "árbol" << true << 1;
    QTest::newRow("unaccented is another text") << "arbol" << true << 0;
    QTest::newRow("euro") << "10 €" << true << 1;
    QTest::newRow("CJK") << "京都庁" << true << 1;
    QTest::newRow("single quote") << "o'brien" << true << 1;
    QTest::newRow("double quote") << "\"comillas\"" << true << 1;
    QTest::newRow("guillemets") << "«el" << true << 1;
    QTest::newRow("percent is wild") << "100%apli" << true << 1;
    QTest::newRow("underscore is wild") << "gasolin_" << true << 2;
    QTest::newRow("backslash") << "c:\\datos\\" << true << 1;
    QTest::newRow("common word") << "gasolin" << true << 2;
    QTest::newRow("rare word") << "zzqx" << true << 0;
    QTest::newRow("two characters read every row") << "ñA" << false << 1;
    QTest::newRow("a number's text reads every row") << "45.5" << false << 1;
    QTest::newRow("inf could be a number") << "inf" << false << 0;
    QTest::newRow("yes or no reads every row") << "sí" << false << 0;
    QTest::newRow("a date reads every row") << QLocale().toString(QDate(2024, 5, 1), QLocale().dateFormat(QLocale::ShortFormat).replace(QLatin1String("MMM"), QLatin1String("MM")))
                                            << false << -1;
    QTest::newRow("a letter newer than the index's tables") << "qϳz" << false << 2;
}

void TestTextIndex::sameRowsWithTheIndex()
{
    QFETCH(QString, text);
    QFETCH(bool, indexed);
    QFETCH(int, rows);
    const QSet<QString> found = compare(text, indexed);
    if (rows >= 0)
        QCOMPARE(found.size(), rows);
}

void TestTextIndex::everyLetterInBothCases()
{
    for (const QChar c : casedLetters()) {
        for (const QChar variant : {c.toUpper(), c.toLower()}) {
            const QString text = QStringLiteral("q") + variant + QStringLiteral("z");
            const QSet<QString> found = compare(text, std::nullopt);
            QVERIFY2(variant != c || !found.isEmpty(), qPrintable(text));
        }
    }
}

void TestTextIndex::keptInStepAndRebuilt()
{
    db().execute("UPDATE DIARIO SET CONCEPTOSConcepto = ? WHERE CONCEPTOSConcepto = ?", {"Peaje autopista", "gasolina sin plomo"});
    db().execute("DELETE FROM DIARIO WHERE CONCEPTOSConcepto LIKE ?", {"%navidad%"});
    QCOMPARE(compare("gasolin", true).size(), 1);
    QCOMPARE(compare("autopista", true).size(), 1);
    QCOMPARE(compare("navidad", true).size(), 0);

    // A rebuilt file, its rows numbered anew, answers the same.
    const QString rebuilt = QDir(m_scratch->folder()).filePath(QStringLiteral("rebuilt.mdb"));
    db().close();
    db::rebuildDatabaseFile(m_scratch->spec().filePath, rebuilt);
    db().reopen();
    auto copy = db::Database::open(db::ConnectionSpec::sqliteFile(rebuilt));
    const SearchStatement indexed = statement("autopista", true);
    QSqlQuery query = copy->run(indexed.sql, indexed.values);
    QVERIFY(query.next());
    QCOMPARE(query.value(QStringLiteral("CONCEPTOSConcepto")).toString(), QStringLiteral("Peaje autopista"));
    QVERIFY(!query.next());
    copy->execute("INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO, rank) VALUES ('integrity-check', 1)");
}

namespace {

// Entries written beside the fill, each kind where the fill has been and where it has not: by the
// rowid (the table's order), chosen by the dice.
class JournalWriter {
public:
    explicit JournalWriter(db::Database &db) : m_db(db) {}

    void add()
    {
        ++m_key;
        m_db.execute("INSERT INTO DIARIO (ID_DIARIO, CONCEPTOSConcepto, REMITENTESNombre) VALUES (?, ?, ?)",
                     {QStringLiteral("F%1").arg(m_key, 6, 10, QLatin1Char('0')), word(), word()});
    }
    void writeSome(std::mt19937 &dice)
    {
        const qint64 rows = m_db.scalar("SELECT count(*) FROM DIARIO").toLongLong();
        const QString nth = QStringLiteral("(SELECT rowid FROM DIARIO ORDER BY rowid LIMIT 1 OFFSET %1)")
                                .arg(rows == 0 ? 0 : qint64(dice() % rows));
        switch (dice() % 5) {
        case 0:
            add();
            break;
        case 1:
            m_db.execute("UPDATE DIARIO SET CONCEPTOSConcepto = ? WHERE rowid = " + nth, {word()});
            break;
        case 2:
            m_db.execute("DELETE FROM DIARIO WHERE rowid = " + nth);
            break;
        case 3:
            // The newest row goes and a new one takes its rowid.
            m_db.execute("DELETE FROM DIARIO WHERE rowid = (SELECT max(rowid) FROM DIARIO)");
            add();
            break;
        case 4:
            // A row moves past every other, across the fill's point.
            m_db.execute("UPDATE DIARIO SET rowid = (SELECT max(rowid) + 1 FROM DIARIO), CONCEPTOSDetalle = ? WHERE rowid = " + nth,
                         {word()});
            break;
        }
    }
    QString word() { return words.at(m_next++ % words.size()); }

    const QStringList words{"alquiler", "nomina", "gasolina", "factura", "peaje", "seguro", "cuota"};

private:
    db::Database &m_db;
    int m_key = 0;
    int m_next = 0;
};

// The rows the index names for the first three letters of each word, against the rows whose text
// holds them.
void compareWithScan(db::Database &db, const QStringList &words)
{
    for (const QString &word : words) {
        const QString piece = word.left(3);
        QSet<qint64> indexed;
        QSet<qint64> scanned;
        for (auto [sql, value, rows] :
             {std::tuple{"SELECT rowid FROM DIARIO_TEXTO WHERE DIARIO_TEXTO MATCH ?", '"' + piece + '"', &indexed},
              std::tuple{"SELECT Fila FROM DIARIO_TEXTO_FUENTE WHERE Texto LIKE ?", '%' + piece + '%', &scanned}}) {
            QSqlQuery query = db.run(QString::fromLatin1(sql), {value});
            while (query.next())
                rows->insert(query.value(0).toLongLong());
        }
        QVERIFY2(!scanned.isEmpty() && indexed == scanned, qPrintable(piece));
    }
}

// A company with entries written before the upgrade, whose index is still to be filled.
void makeCompanyToFill(db::Database &db, JournalWriter &writer, int entries)
{
    testing::loadCompanySchema(db);
    for (int i = 0; i < entries; ++i)
        writer.add();
    ApplyUpgradeScripts(db, versionDatabase());
}

// What the steps of fillGivingWay did.
struct GivingWaySteps {
    int fillsBrokenOff = 0;
    int mergesBrokenOff = 0;
    int merges = 0;  // the steps that merged some pieces
};

// Keeps the index as the program's upkeep does, on a connection of its own that gives way to the
// program's writes (a new connection takes over after a step broken off), in steps of a few rows
// or pages without pauses, while `working` holds: fills it, then merges its pieces until merges
// have been done and broken off (or enough steps have been tried). The failure, if any.
QString fillGivingWay(const db::ConnectionSpec &spec, const db::TextIndexSource &source, std::atomic<bool> &working,
                      GivingWaySteps &steps)
{
    try {
        auto connection = db::Database::open(spec);
        std::optional<db::GivesWayToWriters> givesWay(std::in_place, *connection);
        std::mt19937 dice(7);
        bool filled = false;
        int mergesTried = 0;
        while (working) {
            try {
                const int pages = 1 + int(dice() % 4);
                if (!filled) {
                    const bool mayMerge = dice() % 2 == 0;
                    filled = db::advanceTextIndex(*connection, source, 1 + int(dice() % 12), pages, mayMerge).state
                             != db::TextIndexState::Filling;
                } else {
                    steps.merges += db::mergeTextIndex(*connection, source.index, pages) ? 1 : 0;
                    if ((steps.merges >= 20 && steps.mergesBrokenOff > 0) || ++mergesTried == 20000)
                        working = false;
                }
            } catch (const db::DbError &) {
                if (!givesWay->brokeOff())
                    throw;
                ++(filled ? steps.mergesBrokenOff : steps.fillsBrokenOff);
                givesWay.reset();
                connection = db::Database::open(spec);
                givesWay.emplace(*connection);
            }
        }
    } catch (const std::exception &error) {
        working = false;
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

void TestTextIndex::filledWhileWritten()
{
    testing::ScratchDatabase scratch(testing::backEnds().first(), "textfill");
    db::Database &db = scratch.database();
    JournalWriter writer(db);
    makeCompanyToFill(db, writer, 60);
    const db::TextIndexSource source = TextIndex::forTable(QStringLiteral("DIARIO")).source();
    std::mt19937 dice(23);
    int steps = 0;
    while (indexState(db) == db::TextIndexState::Filling) {
        for (int i = 0; i < 3; ++i)
            writer.writeSome(dice);
        db::advanceTextIndex(db, source, 1 + int(dice() % 6), 1 + int(dice() % 4));
        if (++steps == 5) {
            // A file rebuilt half-way numbers its rows anew and reads them all into its index.
            const QString rebuilt = QDir(scratch.folder()).filePath(QStringLiteral("rebuilt.mdb"));
            db.close();
            db::rebuildDatabaseFile(scratch.spec().filePath, rebuilt);
            db.reopen();
            auto copy = db::Database::open(db::ConnectionSpec::sqliteFile(rebuilt));
            QCOMPARE(indexState(*copy), db::TextIndexState::Complete);
            checkWritesLeaveMerging(*copy);
            checkIndexMatchesTheTable(*copy);
            compareWithScan(*copy, writer.words);
        }
    }
    QVERIFY2(steps > 10, "the fill was not interleaved with the writes");
    QCOMPARE(indexState(db), db::TextIndexState::Complete);
    checkWritesLeaveMerging(db);
    checkIndexMatchesTheTable(db);
    compareWithScan(db, writer.words);
    for (int i = 0; i < 20; ++i)
        writer.writeSome(dice);
    checkIndexMatchesTheTable(db);
    compareWithScan(db, writer.words);
}

// The fill on a connection of its own that gives way: saves on the program's connection break its
// steps off again and again (each rolled back whole, its connection closed as the fill does), and
// the index still ends complete with every row once; so do the merges of its pieces afterwards.
void TestTextIndex::filledWhileSavesBreakStepsOff()
{
    testing::ScratchDatabase scratch(testing::backEnds().first(), "textbreak");
    db::Database &db = scratch.database();
    JournalWriter writer(db);
    makeCompanyToFill(db, writer, 2000);
    const db::TextIndexSource source = TextIndex::forTable(QStringLiteral("DIARIO")).source();
    std::atomic<bool> working = true;
    GivingWaySteps steps;
    QString upkeepFailure;
    std::thread upkeep([&] { upkeepFailure = fillGivingWay(scratch.spec(), source, working, steps); });
    // A save that waits for a step past the busy time-out fails.
    QString saveFailure;
    std::mt19937 dice(29);
    try {
        while (working)
            writer.writeSome(dice);
    } catch (const db::DbError &error) {
        saveFailure = error.message();
        working = false;
    }
    upkeep.join();
    QVERIFY2(saveFailure.isEmpty(), qPrintable(saveFailure));
    QVERIFY2(upkeepFailure.isEmpty(), qPrintable(upkeepFailure));
    QVERIFY2(steps.fillsBrokenOff > 0, "no step of the fill was broken off");
    QVERIFY2(steps.merges >= 20, "the pieces were not merged");
    QVERIFY2(steps.mergesBrokenOff > 0, "no merge was broken off");
    QCOMPARE(indexState(db), db::TextIndexState::Complete);
    checkWritesLeaveMerging(db);
    checkIndexMatchesTheTable(db);
    compareWithScan(db, writer.words);
}

// A company whose index was built whole, before indexes were filled after the start, lists no
// index as pending: its index serves at once and is kept in step; from the upgrade on, writes leave
// its pieces to be merged apart.
void TestTextIndex::completeIndexFromBeforeTheFill()
{
    db().execute("DROP TABLE INDICES_TEXTO_PENDIENTES");
    db().execute("UPDATE configuracion SET DBVersion = 4");
    // Such an index merged its pieces on writes, as FTS5 does by itself.
    for (const auto &[setting, value] : {std::pair{"automerge", 4}, std::pair{"crisismerge", 16}})
        db().execute(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES (?, ?)").arg(IndexTable), {QString::fromLatin1(setting), value});
    QCOMPARE(indexState(db()), db::TextIndexState::Complete);
    ApplyUpgradeScripts(db(), versionDatabase());
    QCOMPARE(indexState(db()), db::TextIndexState::Complete);
    checkWritesLeaveMerging(db());
    addEntry("Reparación del tejado");
    QCOMPARE(compare("tejado", true).size(), 1);
    checkIndexMatchesTheTable(db());
}

// A list keeps whether the index is complete between its searches: it reads the state again as
// soon as the file may have changed, so a search never reads an index that lacks rows: after a
// write of this connection or of another one (another program), inside a transaction, and after
// the file was replaced by the copy of an earlier day while the connection was closed (a restore);
// and an index the fill completes on its own connection serves at once.
void TestTextIndex::knownStateFollowsTheFile()
{
    testing::ScratchDatabase scratch(testing::backEnds().first(), "knownstate");
    db::Database &db = scratch.database();
    JournalWriter writer(db);
    makeCompanyToFill(db, writer, 30);
    const QString copyWhileFilling = QDir(scratch.folder()).filePath(QStringLiteral("copy.mdb"));
    db::copyOpenDatabase(db.sqliteHandle(), copyWhileFilling);
    // Opened once by the program, it is in write-ahead mode like the company's own file.
    db::Database::open(db::ConnectionSpec::sqliteFile(copyWhileFilling))->close();

    db::BrowseSet set(db);
    set.open(JournalSql + QStringLiteral(" WHERE 1 = 0"));
    db::TextIndexStateCache states;
    BrowseSearchDataSet dataSet(set, db, nullptr, &states);
    const auto served = [&] { return dataSet.textIndex(JournalSql).isValid(); };
    QVERIFY(!served());
    // The fill runs on a connection of its own.
    const std::unique_ptr<db::Database> filler = scratch.openAnother();
    const db::TextIndexSource source = TextIndex::forTable(QStringLiteral("DIARIO")).source();
    while (db::advanceTextIndex(*filler, source, 10, 8).state == db::TextIndexState::Filling)
        QVERIFY(!served());
    QVERIFY(served());

    const QString listAgain = QStringLiteral("INSERT INTO INDICES_TEXTO_PENDIENTES (Indice, Desde) VALUES ('DIARIO_TEXTO', 0)");
    const QString listNoMore = QStringLiteral("DELETE FROM INDICES_TEXTO_PENDIENTES");
    for (db::Database *connection : {&db, filler.get()}) {
        connection->execute(listAgain);
        QVERIFY(!served());
        connection->execute(listNoMore);
        QVERIFY(served());
    }
    db.beginTransaction();
    db.execute(listAgain);
    QVERIFY(!served());
    db.rollback();
    QVERIFY(served());

    // A restore: the file is replaced while the connection is closed, and the connection opened
    // again. The file's versions start over with each connection: the state known on a connection
    // opened just before must not be taken for that of the new one.
    filler->close();
    db.reopen();
    QVERIFY(served());
    db.close();
    const QString previous = QDir(scratch.folder()).filePath(QStringLiteral("previous.mdb"));
    db::replaceDatabaseFile(copyWhileFilling, scratch.spec().filePath, previous);
    db.reopen();
    QVERIFY(!served());
    filler->reopen();
    while (db::advanceTextIndex(*filler, source, 10, 8).state == db::TextIndexState::Filling)
        QVERIFY(!served());
    QVERIFY(served());
}

QTEST_MAIN(TestTextIndex)
#include "tst_textindex.moc"
