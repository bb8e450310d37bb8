// The journal's running balance over a real browse set: key order whatever the grid's order, null
// amounts, the filter (also in slices), ordinal keys, zero never shown negative, a whole load before
// any balance, the mirror of saved rows, the hidden column, balances made again after saves, filters
// and the column shown again, and the red cells.
#include "core/EditorRepository.h"
#include "ledgers/journal/JournalBalance.h"
#include "ledgers/journal/JournalBalanceDelegate.h"
#include "platform/db/BrowseModel.h"
#include "platform/db/BrowseSet.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <optional>

using namespace parvela;
using parvela::db::BrowseSet;

namespace {

// The journal's own query, newest key first. Journal opens it when it loads whole, and the tests
// reopen it to start a fresh load in slices.
const QString BrowseSql = QStringLiteral("SELECT * FROM DIARIO ORDER BY ID_DIARIO DESC");

// "key=amount;name", the amount empty for a null.
void addEntries(db::Database &database, const QStringList &entries)
{
    // All the inserts share one transaction, which is committed once after the loop.
    database.beginTransaction();
    for (const QString &entry : entries) {
        // For "B=-30;a" the key is "B", rest is "-30;a", the amount is "-30" and the name (the
        // part after ';') is "a". With no ';' the name part is empty.
        const QString key = entry.section(QLatin1Char('='), 0, 0);
        const QString rest = entry.section(QLatin1Char('='), 1);
        const QString amount = rest.section(QLatin1Char(';'), 0, 0);
        // An empty amount is bound as a null double, not as 0, so an entry such as "2=" stores a
        // null Importe that every balance must skip.
        database.execute(QStringLiteral("INSERT INTO DIARIO (ID_DIARIO, Importe, REMITENTESNombre) VALUES (?, ?, ?)"),
                         {key, amount.isEmpty() ? QVariant(QMetaType::fromType<double>()) : QVariant(amount.toDouble()),
                          rest.section(QLatin1Char(';'), 1)});
    }
    database.commit();
}

// The balance as the journal defines it: every row the view holds whose key is not greater, added
// up in the order the view shows them, read backwards.
QString definedBalance(const BrowseSet &set, int record, parvela::ui::EditorItem *money)
{
    // Columns are looked up by name, so this reference does not depend on the order of the query's
    // columns.
    const int key = set.columnIndex(QStringLiteral("ID_DIARIO"));
    const int amount = set.columnIndex(QStringLiteral("Importe"));
    // Keys are compared as QString text, case-sensitively, which is an ordinal comparison of
    // UTF-16 code units. So "B" (0x42) sorts before "a" (0x61), and a character beyond U+FFFF,
    // stored as a surrogate pair starting at 0xD83D, sorts before U+FFFD.
    const QString own = set.value(record, key).toString();
    double sum = 0;
    // Only the rows the view holds are walked, so rows that are filtered out never count. The test
    // uses <=, so every row with an equal key is included and duplicates share one total.
    for (int row = set.rowCount() - 1; row >= 0; --row) {
        const int other = set.recordAt(row);
        if (set.value(other, key).toString().compare(own, Qt::CaseSensitive) <= 0 && !set.isNull(other, amount))
            sum += set.value(other, amount).toDouble();
    }
    // The sum is rounded to cents. For -0.004, round(-0.4) is -0, and -0.0 == 0 is true, so 0.0 is
    // passed and the text is never "-0,00 €". For -0.005, round(-0.5) is -1, which gives -0,01 €.
    const double cents = std::round(sum * 100) / 100;
    return money->displayText(cents == 0 ? 0.0 : cents);
}

// The back end used by tests that do not run once per back end.
const testing::BackEnd SqliteOnly{QStringLiteral("sqlite"), db::Engine::Sqlite};

// A journal table with the entries, its browse set (loaded whole unless told) and its balance.
struct Journal {
    // Members are built in declaration order: scratch first, then set on its database, then
    // balance on set. So the balance exists before the schema and the rows are added in the body.
    Journal(const char *tag, const QStringList &entries, parvela::ui::EditorItem *money,
            const testing::BackEnd &backEnd = SqliteOnly, bool loadWhole = true)
        : scratch(backEnd, tag), set(scratch.database()), balance(set, money)
    {
        testing::loadCompanySchema(scratch.database());
        addEntries(scratch.database(), entries);
        // When loadWhole is false the set is left unopened, so the test can choose the slice time
        // and open the set itself.
        if (loadWhole) {
            set.open(BrowseSql);
            set.ensureLoaded();
        }
    }
    int record(const QString &key) { return set.findRecord(QStringLiteral("ID_DIARIO"), key); }

    // The scratch database for the tag on the chosen back end. It is declared first because set
    // and balance depend on it.
    testing::ScratchDatabase scratch;
    BrowseSet set;
    JournalBalance balance;
};

// Every balance as defined, and the lowest and the highest of them as the column's width takes them.
void compareWithDefinition(BrowseSet &set, JournalBalance &balance, parvela::ui::EditorItem *money)
{
    // Both start empty. value_or seeds each of them with the first balance, so no sentinel bounds
    // are needed.
    std::optional<double> lowest, highest;
    for (int row = 0; row < set.rowCount(); ++row) {
        const int record = set.recordAt(row);
        QCOMPARE(balance.text(record), definedBalance(set, record, money));
        const double value = *balance.value(record);
        lowest = std::min(lowest.value_or(value), value);
        highest = std::max(highest.value_or(value), value);
    }
    // With no rows, lowest stays empty and the extremes are not checked. Otherwise extremeTexts
    // must be [lowest, highest] in the money item's text.
    if (lowest)
        QCOMPARE(balance.extremeTexts(), QStringList({money->displayText(*lowest), money->displayText(*highest)}));
}

} // namespace

class TestJournalBalance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void balanceInKeyOrder_data();
    void balanceInKeyOrder();
    void noBalanceUntilEveryRowIsLoaded_data() { testing::addBackEndRows(); }
    void noBalanceUntilEveryRowIsLoaded();
    void followsTheMirror_data();
    void followsTheMirror();
    void followsManyMirroredChanges();
    void hiddenColumnHasNoBalances();
    void freshAfterChangesBetweenBuilds_data();
    void freshAfterChangesBetweenBuilds();
    void freshAfterAFilterOrAHiddenColumnDuringTheLoad_data();
    void freshAfterAFilterOrAHiddenColumnDuringTheLoad();
    void freshThroughManyChangesFiltersAndShowings();
    void balancesAfterAFilterInSlices_data();
    void balancesAfterAFilterInSlices();
    void decimalsOfTheTotalItem();
    void delegateDrawsNegativeBalancesRed();

private:
    // This holds the editor items. money() asks it for qvMoneyTotal on every call.
    EditorRepository m_repository;
    parvela::ui::EditorItem *money() const { return m_repository.item(QStringLiteral("qvMoneyTotal")); }
};

void TestJournalBalance::initTestCase()
{
    // The Spanish locale gives the decimal comma and the dot thousands separator that the expected
    // texts use, as in "1.234,50 €".
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
}

void TestJournalBalance::balanceInKeyOrder_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("sortColumn");   // empty: the query's order
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected"); // "key=text" for the rows the view holds
    QTest::addColumn<QString>("query");        // empty: the journal's own, newest key first

    // Traced by key: A gives 10, B gives 10-30 = -20, C gives -20+5 = -15. Each sorted row expects
    // these same texts.
    const QStringList abc{"A=10", "B=-30", "C=5"};
    const QStringList abcBalances{"A=10,00 €", "B=-20,00 €", "C=-15,00 €"};
    QTest::newRow("query order") << abc << QString() << QString() << abcBalances << QString();
    QTest::newRow("sorted by amount") << abc << "Importe" << QString() << abcBalances << QString();
    QTest::newRow("sorted by name") << QStringList{"A=10;z", "B=-30;a", "C=5;m"} << "REMITENTESNombre"
                                    << QString() << abcBalances << QString();
    // The null amount of key 2 leaves the total at 10, and key 3 brings it to 15.
    QTest::newRow("null amount adds nothing")
        << QStringList{"1=10", "2=", "3=5"} << QString() << QString() << QStringList{"1=10,00 €", "2=10,00 €", "3=15,00 €"} << QString();
    // In doubles, 0.1+0.2-0.3 leaves a tiny residue instead of exact zero. It must round to "0,00
    // €" and never show a sign.
    QTest::newRow("zero after residue is not negative")
        << QStringList{"1=0.1", "2=0.2", "3=-0.3"} << QString() << QString()
        << QStringList{"1=0,10 €", "2=0,30 €", "3=0,00 €"} << QString();
    // -0.004 rounds to zero. The total -0.005 rounds away from zero to -0,01 €.
    QTest::newRow("below half a cent is zero")
        << QStringList{"1=-0.004", "2=-0.001"} << QString() << QString() << QStringList{"1=0,00 €", "2=-0,01 €"} << QString();
    // "banco" matches the "Banco" rows, so only keys 1 and 3 count: 100, then 100-25 = 75.
    QTest::newRow("only the filtered rows count")
        << QStringList{"1=100;Banco", "2=-40;Tienda", "3=-25;Banco", "4=1000;Nomina"} << QString() << "banco"
        << QStringList{"1=100,00 €", "3=75,00 €"} << QString();
    // Ordinal order: capitals before small letters; a character beyond U+FFFF before U+FFFD.
    QTest::newRow("ordinal keys")
        << QStringList{"a=1", "B=2", QStringLiteral("\uFFFD=4"), QStringLiteral("\U0001F600=8")} << QString() << QString()
        << QStringList{"B=2,00 €", "a=3,00 €", QStringLiteral("\U0001F600=11,00 €"), QStringLiteral("\uFFFD=15,00 €")} << QString();
    // The query sorts by amount, so rows arrive as 3, 1, 2. The totals still follow the keys: 1
    // gives 2, 2 gives 3, 3 gives 7.
    QTest::newRow("rows in no key order")
        << QStringList{"2=1", "1=2", "3=4"} << QString() << QString() << QStringList{"1=2,00 €", "2=3,00 €", "3=7,00 €"}
        << QStringLiteral("SELECT * FROM DIARIO ORDER BY Importe DESC");
    // Every key twice: each pair shares the total that includes both, whichever way they come.
    const QStringList doubled{"A=20,00 €", "A=20,00 €", "B=-40,00 €", "B=-40,00 €", "C=-30,00 €", "C=-30,00 €"};
    // UNION ALL doubles every row. A gives 10+10 = 20, B gives 20-60 = -40, C gives -40+10 = -30,
    // and each copy shows the total that includes both copies.
    QTest::newRow("equal keys, newest first") << abc << QString() << QString() << doubled
                                              << QStringLiteral("SELECT * FROM DIARIO UNION ALL SELECT * FROM DIARIO ORDER BY ID_DIARIO DESC");
    QTest::newRow("equal keys, oldest first") << abc << QString() << QString() << doubled
                                              << QStringLiteral("SELECT * FROM DIARIO UNION ALL SELECT * FROM DIARIO ORDER BY ID_DIARIO");
    // Every name is "x", so the filter keeps all rows. The balances are made again through the
    // filter and must match the unfiltered doubled totals.
    QTest::newRow("equal keys, made anew") << QStringList{"A=10;x", "B=-30;x", "C=5;x"} << QString() << "x" << doubled
                                           << QStringLiteral("SELECT * FROM DIARIO UNION ALL SELECT * FROM DIARIO ORDER BY ID_DIARIO DESC");
    // 1234.5-2469 = -1234.5, which checks the dot thousands separator on both signs.
    QTest::newRow("thousands") << QStringList{"1=1234.5", "2=-2469"} << QString() << QString()
                               << QStringList{"1=1.234,50 €", "2=-1.234,50 €"} << QString();
    // Millionths of these totals go beyond 64 bits: still exact.
    QTest::newRow("totals beyond 64 bits")
        << QStringList{"1=5000000000000.01", "2=5000000000000", "3=-9999999999999.02"} << QString() << QString()
        << QStringList{"1=5.000.000.000.000,01 €", "2=10.000.000.000.000,01 €", "3=0,99 €"}
        << QStringLiteral("SELECT * FROM DIARIO ORDER BY ID_DIARIO");
}

void TestJournalBalance::balanceInKeyOrder()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, sortColumn);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QFETCH(QString, query);
    // Journal has already loaded its own query whole. A non-empty query replaces it and is loaded
    // whole again before any balance is read.
    Journal journal("order", entries, money());
    BrowseSet &set = journal.set;
    if (!query.isEmpty()) {
        set.open(query);
        set.ensureLoaded();
    }
    // A descending sort by another column makes the view's order differ from key order. The
    // balances must not move with it.
    if (!sortColumn.isEmpty())
        set.sortBy(set.columnIndex(sortColumn), Qt::DescendingOrder);
    if (!filter.isEmpty())
        set.setFilterText(filter);

    // Each view row becomes "key=text". Both lists are sorted before the comparison, so only the
    // pairing of key and balance is checked, not the order of the rows.
    QStringList shown;
    for (int row = 0; row < set.rowCount(); ++row) {
        const int record = set.recordAt(row);
        const QString text = journal.balance.text(record);
        shown << set.value(record, QStringLiteral("ID_DIARIO")).toString() + "=" + text;
        // isShownRed must agree with the sign of the stored value. "-0,01 €" is red, and the zero
        // left after the residue is not.
        QCOMPARE(JournalBalance::isShownRed(text), *journal.balance.value(record) < 0);
    }
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
}

void TestJournalBalance::noBalanceUntilEveryRowIsLoaded()
{
    // More records than one block of the balance's storage holds.
    constexpr int Entries = 20000;
    // There are 20000 keys, K00001 to K20000, each with amount 1. The padding makes text order
    // equal numeric order, so a row's balance equals how many keys are at or below it.
    QStringList entries;
    for (int i = 1; i <= Entries; ++i)
        entries << QStringLiteral("K%1=1").arg(i, 5, 10, QLatin1Char('0'));
    Journal journal("whole", entries, money(), testing::currentBackEnd(), false);
    BrowseSet &set = journal.set;
    JournalBalance &balance = journal.balance;
    // The spy is set before open, so the signal sent when the load completes is caught.
    QSignalSpy changed(&balance, &JournalBalance::balancesChanged);
    // With slices of zero milliseconds, open returns while the load is still running, as the
    // isLoading check below requires.
    set.setSliceMilliseconds(0);
    set.open(BrowseSql);
    // Newest first, row r has Entries - r keys at or below it. Row 0 gives 20000 and the last row
    // gives 1.
    const auto count = [&](int row) { return money()->displayText(double(Entries - row)); };

    // The newest row shows at once, but its balance needs the oldest one.
    QVERIFY(set.isLoading());
    const int newest = set.recordAt(0);
    QCOMPARE(balance.text(newest), QString());
    QVERIFY(changed.wait(10000));
    QVERIFY(!set.isLoading());
    // Besides the two ends, these rows hold the counts 16385, 16384 and 16383, which lie either
    // side of the block size named above.
    for (int row : {0, Entries - 16385, Entries - 16384, Entries - 16383, Entries - 1})
        QCOMPARE(balance.text(set.recordAt(row)), count(row));

    // Followed as the rows arrive, in whatever places a sort of the view gives them.
    set.open(BrowseSql);
    set.sortBy(set.columnIndex(QStringLiteral("ID_DIARIO")), Qt::AscendingOrder);
    QVERIFY(set.isLoading());
    QVERIFY(changed.wait(10000));
    for (int row : {0, 16383, 16384, Entries - 1})
        QCOMPARE(balance.text(set.recordAt(row)), money()->displayText(double(row + 1)));
}

void TestJournalBalance::followsTheMirror_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("newKey");
    QTest::addColumn<QVariant>("amount");
    QTest::newRow("insert in the middle") << "insert" << "K0005" << QVariant("K0005b") << QVariant(7.25);
    QTest::newRow("insert with a null amount") << "insert" << "K0005" << QVariant("K0005b") << QVariant();
    // "A" sorts before "K0001", so every existing balance drops by 100.
    QTest::newRow("insert before every key") << "insert" << "K0005" << QVariant("A") << QVariant(-100.0);
    // Before the insert the totals range from 6.5 (K0002 and the null K0003) to 30.5 (K0009).
    // K0011 is above every key, so its balance is the grand total: 14.5+100 = 114.5 is a new
    // highest.
    QTest::newRow("insert the newest key, a new highest") << "insert" << "K0005" << QVariant("K0011") << QVariant(100.0);
    // 14.5-100 = -85.5 becomes the new lowest, which extremeTexts must report.
    QTest::newRow("insert the newest key, a new lowest") << "insert" << "K0005" << QVariant("K0011") << QVariant(-100.0);
    // 14.5+1 = 15.5 lies inside the existing range, so the extremes stay the same.
    QTest::newRow("insert the newest key within the range") << "insert" << "K0005" << QVariant("K0011") << QVariant(1.0);
    // A second K0005 is added. Both K0005 rows must show the total that includes the 3.
    QTest::newRow("insert an equal key") << "insert" << "K0005" << QVariant("K0005") << QVariant(3.0);
    QTest::newRow("change an amount") << "update" << "K0005" << QVariant("K0005") << QVariant(-50.0);
    QTest::newRow("clear an amount") << "update" << "K0005" << QVariant("K0005") << QVariant();
    // "K0009x" sorts after K0009 and before K0010 in ordinal order.
    QTest::newRow("move to a later key") << "update" << "K0005" << QVariant("K0009x") << QVariant(2.5);
    QTest::newRow("move to an earlier key") << "update" << "K0008" << QVariant("K0001x") << QVariant(2.5);
    QTest::newRow("clear the key") << "update" << "K0008" << QVariant() << QVariant(1.0);
    QTest::newRow("remove") << "remove" << "K0005" << QVariant() << QVariant();
}

void TestJournalBalance::followsTheMirror()
{
    QFETCH(QString, operation);
    QFETCH(QString, key);
    QFETCH(QVariant, newKey);
    QFETCH(QVariant, amount);
    Journal journal("mirror", {"K0001=10", "K0002=-3.5", "K0003=", "K0004=20", "K0005=-7", "K0006=1", "K0007=-2",
                               "K0008=4", "K0009=8", "K0010=-16"},
                    money());
    BrowseSet &set = journal.set;
    JournalBalance &balance = journal.balance;
    // Sorting by Importe makes the view's order differ from key order.
    set.sortBy(set.columnIndex(QStringLiteral("Importe")));
    QVERIFY(!balance.text(set.recordAt(0)).isEmpty()); // the totals are made before the change
    // The spy starts after the totals are made, so it counts only what the single mirrored change
    // sends.
    QSignalSpy changed(&balance, &JournalBalance::balancesChanged);

    const QVariantHash values{{QStringLiteral("ID_DIARIO"), newKey}, {QStringLiteral("Importe"), amount}};
    if (operation == "insert")
        set.insertRecord(values, set.findRecord(QStringLiteral("ID_DIARIO"), key));
    else if (operation == "update")
        QVERIFY(set.updateRecordByKey(QStringLiteral("ID_DIARIO"), key, values) >= 0);
    else
        QVERIFY(set.removeRecordByKey(QStringLiteral("ID_DIARIO"), key) >= 0);
    // One mirrored change sends exactly one balancesChanged.
    QCOMPARE(changed.count(), 1);
    compareWithDefinition(set, balance, money());
}

// A long run of mirrored inserts, changes and removals keeps every balance as defined.
void TestJournalBalance::followsManyMirroredChanges()
{
    QStringList entries;
    // There are 300 keys, 000000 to 002990 in steps of 10. The amounts cycle through
    // (i%11-5)*1.25, which runs from -6.25 to 6.25.
    for (int i = 0; i < 300; ++i)
        entries << QStringLiteral("%1=%2").arg(i * 10, 6, 10, QLatin1Char('0')).arg((i % 11 - 5) * 1.25);
    Journal journal("many", entries, money());
    BrowseSet &set = journal.set;
    JournalBalance &balance = journal.balance;
    // The balances are built before the run, so every change has to be followed rather than built
    // from nothing.
    QVERIFY(balance.value(set.recordAt(0)));
    // The fixed seed makes the run the same on every execution.
    QRandomGenerator random(8);
    // Keys up to 3099 can land between keys, on an existing key, or past the highest key, 2990.
    const auto someKey = [&] { return QStringLiteral("%1").arg(random.bounded(3100), 6, 10, QLatin1Char('0')); };
    for (int step = 0; step < 200; ++step) {
        const int record = set.recordAt(int(random.bounded(set.rowCount())));
        // One amount in five is null. The others are multiples of 0.05 from -10 to 9.95.
        const QVariant amount = random.bounded(5) == 0 ? QVariant() : QVariant((int(random.bounded(400)) - 200) * 0.05);
        switch (random.bounded(3)) {
        case 0:
            set.insertRecord({{QStringLiteral("ID_DIARIO"), someKey()}, {QStringLiteral("Importe"), amount}}, record);
            break;
        case 1:
            // Half the updates keep the key, so both amount-only changes and key moves are
            // covered.
            set.updateRecord(record, {{QStringLiteral("ID_DIARIO"), random.bounded(2) ? someKey() : set.value(record, QStringLiteral("ID_DIARIO"))},
                                      {QStringLiteral("Importe"), amount}});
            break;
        default:
            set.removeRecord(record);
        }
    }
    compareWithDefinition(set, balance, money());
}

void TestJournalBalance::balancesAfterAFilterInSlices_data()
{
    QTest::addColumn<bool>("whileLoading");
    QTest::addColumn<bool>("savesMeanwhile");
    QTest::newRow("rows in") << false << false;
    QTest::newRow("rows arriving") << true << false;
    QTest::newRow("rows removed and changed meanwhile") << false << true;
}

// A filter in slices shows no balance until it ends, and then every balance of the view is what
// the filter done in one go gives.
void TestJournalBalance::balancesAfterAFilterInSlices()
{
    QFETCH(bool, whileLoading);
    QFETCH(bool, savesMeanwhile);
    QStringList entries;
    // Names are "x" where i%3 is 0, which gives 3000 of the 9000 rows. K00003 is one of them.
    for (int i = 0; i < 9000; ++i)
        entries << QStringLiteral("K%1=%2;%3").arg(i, 5, 10, QLatin1Char('0')).arg((i % 17 - 8) * 1.25).arg(i % 3 ? "y" : "x");
    Journal journal("slicedfilter", entries, money(), SqliteOnly, false);
    BrowseSet &set = journal.set;
    JournalBalance &balance = journal.balance;
    set.setSliceMilliseconds(0);
    set.open(BrowseSql);
    // The event loop is spun until at least 6000 rows have arrived. In the whileLoading case the
    // filter then starts while the remaining rows still load.
    while (set.rowCount() < 6000)
        QCoreApplication::processEvents();
    if (!whileLoading)
        set.ensureLoaded();
    QSignalSpy changed(&balance, &JournalBalance::balancesChanged);
    const int name = set.columnIndex(QStringLiteral("REMITENTESNombre"));
    // With zero-millisecond slices the column filter runs in slices, as isFiltering confirms.
    set.setColumnFilter(name, QStringLiteral("x"));
    QVERIFY(set.isFiltering());
    QCoreApplication::processEvents();
    // No balance is shown while the filter slices are still running.
    QCOMPARE(balance.text(set.recordAt(0)), QString());
    // The second row is removed and two amounts are changed before the sliced filter ends. The
    // removal explains the count of 2999 below.
    if (savesMeanwhile) {
        set.removeRecord(set.recordAt(1));
        set.updateRecord(set.findRecord(QStringLiteral("ID_DIARIO"), QStringLiteral("K00003")),
                         {{QStringLiteral("Importe"), 1000.0}});
        set.updateRecord(set.recordAt(0), {{QStringLiteral("Importe"), -500.0}});
    }
    // Both the filter and any remaining load must have ended before the balances are read.
    while (set.isFiltering() || set.isLoading())
        QCoreApplication::processEvents();
    QVERIFY(changed.count() > 0);
    QStringList sliced;
    for (int row = 0; row < set.rowCount(); ++row)
        sliced << balance.text(set.recordAt(row));
    QVERIFY(!sliced.contains(QString()));

    // A ten-minute slice makes the filter finish in one go, as !isFiltering checks right after it
    // is set.
    set.setSliceMilliseconds(600000);
    // Clearing the filter and setting it again forces a full refilter instead of reusing the
    // sliced result.
    set.setColumnFilter(name, QString());
    set.setColumnFilter(name, QStringLiteral("x"));
    QVERIFY(!set.isFiltering());
    QStringList inOneGo;
    for (int row = 0; row < set.rowCount(); ++row)
        inOneGo << balance.text(set.recordAt(row));
    QCOMPARE(sliced, inOneGo);
    QCOMPARE(set.rowCount(), savesMeanwhile ? 2999 : 3000);
}

void TestJournalBalance::hiddenColumnHasNoBalances()
{
    Journal journal("hidden", {"1=10", "2=-30", "3=5"}, money());
    BrowseSet &set = journal.set;
    JournalBalance &balance = journal.balance;
    // Row 0 is key 3, the newest: 10-30+5 = -15.
    QCOMPARE(balance.text(set.recordAt(0)), QStringLiteral("-15,00 €"));

    balance.setColumnVisible(false);
    QCOMPARE(balance.text(set.recordAt(0)), QString());
    QVERIFY(!balance.value(set.recordAt(0)));
    // What changes while the column is hidden counts once it shows again.
    set.insertRecord({{QStringLiteral("ID_DIARIO"), "0"}, {QStringLiteral("Importe"), 100.0}});
    // The spy starts after the insert, so only the signal from showing the column is counted.
    QSignalSpy changed(&balance, &JournalBalance::balancesChanged);
    balance.setColumnVisible(true);
    QCOMPARE(changed.count(), 1);
    compareWithDefinition(set, balance, money());
    // Key "0" sorts below "1", so key 3 becomes 100-15 = 85.
    QCOMPARE(balance.text(journal.record("3")), QStringLiteral("85,00 €"));
}

// Balances made, then a change of the entries (or none) while the column is hidden, while the entry
// is filtered out or while the balances are followed, then the balances made again by the column
// shown again or by a new filter: every balance as a plain recomputation gives it.
void TestJournalBalance::freshAfterChangesBetweenBuilds_data()
{
    QTest::addColumn<QString>("filterBefore");
    QTest::addColumn<bool>("hiddenDuringChange");
    QTest::addColumn<QString>("operation");   // insert (before the key), update, remove, none
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("newKey");
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("then");        // "show again", or the filter set then

    const QString show = QStringLiteral("show again");
    const QVariant none;
    QTest::newRow("nothing, shown again") << "" << true << "none" << "" << none << none << show;
    // "banco" keeps K0001, K0003, K0005, K0007, K0008 and K0010.
    QTest::newRow("nothing, filter narrowed") << "" << false << "none" << "" << none << none << "banco";
    QTest::newRow("nothing, filter lifted") << "banco" << false << "none" << "" << none << none << "";
    QTest::newRow("nothing, another filter") << "banco" << true << "none" << "" << none << none << "tienda";
    QTest::newRow("insert while hidden") << "" << true << "insert" << "K0005" << QVariant("K0005b") << QVariant(7.25) << show;
    QTest::newRow("remove while hidden") << "" << true << "remove" << "K0005" << none << none << show;
    QTest::newRow("amount while hidden") << "" << true << "update" << "K0005" << QVariant("K0005") << QVariant(-50.0) << show;
    QTest::newRow("amount cleared while hidden") << "" << true << "update" << "K0004" << QVariant("K0004") << none << show;
    QTest::newRow("key while hidden") << "" << true << "update" << "K0002" << QVariant("K0009x") << QVariant(-3.5) << show;
    // K0002 takes the existing key K0007, so both K0007 rows must share one total that includes
    // -3.5.
    QTest::newRow("key shared while hidden") << "" << true << "update" << "K0002" << QVariant("K0007") << QVariant(-3.5) << show;
    QTest::newRow("amount filtered out, filter lifted")
        << "banco" << false << "update" << "K0002" << QVariant("K0002") << QVariant(-99.0) << "";
    // K0000 sorts below every key, so once the filter is lifted every balance includes the hidden
    // row's -3.5.
    QTest::newRow("key filtered out, filter lifted")
        << "banco" << false << "update" << "K0002" << QVariant("K0000") << QVariant(-3.5) << "";
    QTest::newRow("remove filtered, filter lifted") << "banco" << false << "remove" << "K0002" << none << none << "";
    QTest::newRow("insert filtered, another filter")
        << "banco" << false << "insert" << "K0003" << QVariant("K0003b") << QVariant(40.0) << "tienda";
    QTest::newRow("amount followed, shown again") << "" << false << "update" << "K0005" << QVariant("K0005") << QVariant(2.0) << show;
    QTest::newRow("key followed, filter narrowed")
        << "" << false << "update" << "K0008" << QVariant("K0001x") << QVariant(4.0) << "banco";
    QTest::newRow("insert followed, shown again") << "" << false << "insert" << "K0005" << QVariant("K0005") << QVariant(1.5) << show;
    QTest::newRow("remove followed, filter narrowed") << "" << false << "remove" << "K0003" << none << none << "banco";
}

void TestJournalBalance::freshAfterChangesBetweenBuilds()
{
    QFETCH(QString, filterBefore);
    QFETCH(bool, hiddenDuringChange);
    QFETCH(QString, operation);
    QFETCH(QString, key);
    QFETCH(QVariant, newKey);
    QFETCH(QVariant, amount);
    QFETCH(QString, then);
    Journal journal("between", {"K0001=10;Banco", "K0002=-3.5;Tienda", "K0003=;Banco", "K0004=20;Tienda", "K0005=-7;Banco",
                                "K0006=1;Tienda", "K0007=-2;Banco", "K0008=4;Banco", "K0009=8;Tienda", "K0010=-16;Banco"},
                    money());
    BrowseSet &set = journal.set;
    JournalBalance &balance = journal.balance;
    set.sortBy(set.columnIndex(QStringLiteral("Importe")));
    if (!filterBefore.isEmpty())
        set.setFilterText(filterBefore);
    // The balances are made before the change, so the check below sees a rebuild and not a first
    // build.
    QVERIFY(balance.value(set.recordAt(0)));
    if (hiddenDuringChange)
        balance.setColumnVisible(false);

    // The record is looked up before the change. With operation "none" it is never used.
    const int record = journal.record(key);
    const QVariantHash values{{QStringLiteral("ID_DIARIO"), newKey}, {QStringLiteral("Importe"), amount}};
    if (operation == "insert")
        set.insertRecord(values, record);
    else if (operation == "update")
        set.updateRecord(record, values);
    else if (operation == "remove")
        set.removeRecord(record);

    // Hiding and then showing forces a rebuild even when the column was never hidden.
    if (then == "show again") {
        balance.setColumnVisible(false);
        balance.setColumnVisible(true);
    } else {
        // The column is shown first, because it may be hidden, and the new filter then makes the
        // balances again.
        balance.setColumnVisible(true);
        set.setFilterText(then);
    }
    compareWithDefinition(set, balance, money());
}

// A filter set or the column hidden while the rows still come: the balances made once the load
// ends, and again once the filter is lifted or the column shown.
void TestJournalBalance::freshAfterAFilterOrAHiddenColumnDuringTheLoad_data()
{
    QTest::addColumn<bool>("filterDuringTheLoad");
    QTest::newRow("filter set during the load") << true;
    QTest::newRow("column hidden during the load") << false;
}

void TestJournalBalance::freshAfterAFilterOrAHiddenColumnDuringTheLoad()
{
    QFETCH(bool, filterDuringTheLoad);
    QStringList entries;
    // There are 700 keys, K0001 to K0700, with amounts i%7-3. Names are "Tienda" where i%3 is 0,
    // which gives 233 rows.
    for (int i = 1; i <= 700; ++i)
        entries << QStringLiteral("K%1=%2;%3").arg(i, 4, 10, QLatin1Char('0')).arg(i % 7 - 3).arg(i % 3 ? "Banco" : "Tienda");
    Journal journal("loading", entries, money(), SqliteOnly, false);
    BrowseSet &set = journal.set;
    JournalBalance &balance = journal.balance;
    // With zero-millisecond slices the load is still running when the filter is set or the column
    // is hidden.
    set.setSliceMilliseconds(0);
    set.open(BrowseSql);
    QVERIFY(set.isLoading());
    if (filterDuringTheLoad)
        set.setFilterText(QStringLiteral("tienda"));
    else
        balance.setColumnVisible(false);
    QSignalSpy finished(&set, &BrowseSet::loadFinished);
    QVERIFY(finished.wait(10000));
    // The filtered balances are checked first. The filter is then lifted, and all 700 rows are
    // checked again.
    if (filterDuringTheLoad) {
        compareWithDefinition(set, balance, money());
        set.setFilterText(QString());
    } else {
        // A column hidden through the whole load has no values. Showing it must make them.
        QVERIFY(!balance.value(set.recordAt(0)));
        balance.setColumnVisible(true);
    }
    QCOMPARE(set.rowCount(), 700);
    compareWithDefinition(set, balance, money());
}

// Saves, filters and the column hidden and shown in a long random run: after each making, every
// balance as defined.
void TestJournalBalance::freshThroughManyChangesFiltersAndShowings()
{
    const QStringList names{"Banco", "Tienda", "Nomina"};
    QStringList entries;
    // There are 120 keys, 00000 to 01190 in steps of 10. Amounts are (i%9-4)*2.5 and names cycle
    // through the three names.
    for (int i = 0; i < 120; ++i)
        entries << QStringLiteral("%1=%2;%3").arg(i * 10, 5, 10, QLatin1Char('0')).arg((i % 9 - 4) * 2.5).arg(names[i % 3]);
    Journal journal("random", entries, money());
    BrowseSet &set = journal.set;
    JournalBalance &balance = journal.balance;
    QRandomGenerator random(23);
    const QStringList filters{"", "banco", "tienda", "0"};
    for (int step = 0; step < 150; ++step) {
        const int record = set.dataOrder()[random.bounded(int(set.dataOrder().size()))];
        const QVariant amount = random.bounded(6) == 0 ? QVariant() : QVariant((int(random.bounded(200)) - 100) * 0.25);
        const QString key = QStringLiteral("%1").arg(random.bounded(1300), 5, 10, QLatin1Char('0'));
        // Of seven equal outcomes, 0 inserts, 1 updates, 2 removes, 3 toggles the column, and 4 to
        // 6 set a filter. A filter is therefore three times as likely as any other action.
        switch (random.bounded(7)) {
        case 0:
            set.insertRecord({{QStringLiteral("ID_DIARIO"), key}, {QStringLiteral("Importe"), amount},
                              {QStringLiteral("REMITENTESNombre"), names[random.bounded(3)]}},
                             record);
            break;
        case 1:
            set.updateRecord(record, {{QStringLiteral("ID_DIARIO"), random.bounded(2) ? key : set.value(record, QStringLiteral("ID_DIARIO"))},
                                      {QStringLiteral("Importe"), amount}});
            break;
        case 2:
            set.removeRecord(record);
            break;
        case 3:
            balance.setColumnVisible(!balance.isColumnVisible());
            break;
        default:
            set.setFilterText(filters[random.bounded(int(filters.size()))]);
        }
        // Balances are checked only while the column shows, and on about one step in four.
        if (balance.isColumnVisible() && random.bounded(4) == 0)
            compareWithDefinition(set, balance, money());
    }
    balance.setColumnVisible(true);
    compareWithDefinition(set, balance, money());
}

// The item's decimals (the settings' total decimals) decide the rounding, and so what is zero.
void TestJournalBalance::decimalsOfTheTotalItem()
{
    // A separate repository is used so that changing the decimals leaves m_repository's item
    // untouched.
    EditorRepository repository;
    parvela::ui::EditorItem *total = repository.item(QStringLiteral("qvMoneyTotal"));
    // With 0 decimals, -0.4 rounds to zero and shows "0 €". The total -0.4-1.25 = -1.65 rounds to
    // "-2 €".
    EditorRepository::setMoneyDecimals(total, 0);
    Journal journal("decimals", {"1=-0.4", "2=-1.25"}, total);
    JournalBalance &balance = journal.balance;
    QCOMPARE(balance.text(journal.record("1")), QStringLiteral("0 €"));
    QCOMPARE(balance.text(journal.record("2")), QStringLiteral("-2 €"));
    // A format with fewer places than the item's decimals still never writes a negative zero.
    EditorRepository::setMoneyDecimals(total, 3);
    // With 3 decimals the balance stays -0.4, but this format writes no places. It must still give
    // "0 €", not a signed zero.
    total->displayFormat = QStringLiteral(",0 €;-,0 €");
    QCOMPARE(balance.text(journal.record("1")), QStringLiteral("0 €"));
}

namespace {
// This exposes the protected initStyleOption, so the test can read each cell's text and palette
// without painting.
class DelegateProbe : public JournalBalanceDelegate {
public:
    using JournalBalanceDelegate::JournalBalanceDelegate;
    using JournalBalanceDelegate::initStyleOption;
};
} // namespace

void TestJournalBalance::delegateDrawsNegativeBalancesRed()
{
    Journal journal("delegate", {"1=10", "2=-30", "3=20"}, money());
    BrowseSet &set = journal.set;
    JournalBalance &balance = journal.balance;
    db::BrowseModel model(set);
    QTableView view;
    view.setModel(&model);
    const int column = set.columnIndex(QStringLiteral("Importe"));
    JournalBalanceDelegate::install(&view, column, balance);
    // The probe is a separate delegate on the same balance. It is used only to read style options.
    DelegateProbe probe(balance);

    const QColor normal = view.palette().color(QPalette::Text);
    // In the view's order, newest first: key 3 gives 10-30+20 = 0, key 2 gives -20, key 1 gives
    // 10.
    const QList<std::pair<QString, QString>> expected{{"3", "0,00 €"}, {"2", "-20,00 €"}, {"1", "10,00 €"}};
    for (int row = 0; row < model.rowCount(); ++row) {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        probe.initStyleOption(&option, model.index(row, column));
        QCOMPARE(option.text, expected[row].second);
        // Only texts with a minus sign take red. Zero and positive balances keep the view's normal
        // text colour.
        QCOMPARE(option.palette.color(QPalette::Text), expected[row].second.contains('-') ? QColor(Qt::red) : normal);
    }
    // install must have set a JournalBalanceDelegate on that column of the view.
    QVERIFY(qobject_cast<JournalBalanceDelegate *>(view.itemDelegateForColumn(column)));
}

QTEST_MAIN(TestJournalBalance)
#include "tst_journalbalance.moc"
