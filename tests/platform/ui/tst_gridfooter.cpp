// The grid's footer summaries, its column filter, their place in the layout file, and the
// header and footer menus.
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "platform/text/IniFile.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditorItem.h"
#include "platform/ui/GridColumnChooser.h"
#include "platform/ui/GridFooter.h"
#include "platform/ui/GridMenus.h"
#include "support/BackEnds.h"

#include <QAction>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;
using ui::SummaryKind;

class TestGridFooter : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void summaries_data();
    void summaries();
    void summariesFollowALoad();
    void footerWritesAmountsWithTheColumnEditor();
    void footerShowsOnlyWithASummaryAndKeepsTheLastRowInReach();
    void layoutKeepsSummariesAndFilters_data();
    void layoutKeepsSummariesAndFilters();
    void menusActOnTheirColumn_data();
    void menusActOnTheirColumn();
    void columnChooserBringsHiddenColumnsBack();

private:
    // ensureLoaded makes all rows present before the tests count them or summarise them.
    void reopen() { m_set->open("SELECT * FROM T ORDER BY ID"), m_set->ensureLoaded(); }
    // A new scratch database for each test function and each data row, through init and cleanup.
    std::unique_ptr<testing::ScratchDatabase> m_scratch;
    std::unique_ptr<db::BrowseSet> m_set;
    // Lives as long as the test object, so every row of layoutKeepsSummariesAndFilters writes the
    // same layout.ini; each row stores before it restores.
    QTemporaryDir m_dir;
};

void TestGridFooter::init()
{
    // Runs on the first back end backEnds() lists.
    m_scratch = std::make_unique<testing::ScratchDatabase>(testing::backEnds().first(), "footer");
    db::Database &database = m_scratch->database();
    database.execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, Fecha DATETIME, Importe DOUBLE, Nombre VARCHAR(20))");
    // Importe holds 9, 10, -2.5 and a NULL: sum 16.5, count 3, average 16.5 / 3 = 5.5; ID sums 1 +
    // 2 + 3 + 4 = 10 with a count of 4.
    database.execute("INSERT INTO T VALUES (1, '2024-01-31 00:00:00', 9, 'b')");
    database.execute("INSERT INTO T VALUES (2, '2025-02-01 00:00:00', 10, 'a')");
    database.execute("INSERT INTO T VALUES (3, '2024-12-01 00:00:00', -2.5, 'C')");
    database.execute("INSERT INTO T VALUES (4, NULL, NULL, NULL)");
    m_set = std::make_unique<db::BrowseSet>(database);
    reopen();
}

void TestGridFooter::cleanup()
{
    // The set was built on the scratch database, so it is released before the database.
    m_set.reset();
    m_scratch.reset();
}

void TestGridFooter::summaries_data()
{
    QTest::addColumn<QString>("filter");   // on Nombre
    // insertRecord puts the row into the set itself rather than through SQL.
    QTest::addColumn<bool>("insert");      // a mirrored row (ID 5, Importe 100, Nombre "x")
    QTest::addColumn<QString>("column");
    QTest::addColumn<SummaryKind>("kind");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("text");     // as the footer writes it in the C locale, when given
    const auto date = [](int y, int m, int d) { return QVariant(QDateTime(QDate(y, m, d), QTime(0, 0))); };
    QTest::newRow("sum skips nulls") << "" << false << "Importe" << SummaryKind::Sum << QVariant(16.5) << "16.5";
    QTest::newRow("minimum") << "" << false << "Importe" << SummaryKind::Minimum << QVariant(-2.5) << "-2.5";
    QTest::newRow("maximum") << "" << false << "Importe" << SummaryKind::Maximum << QVariant(10.0) << "10";
    // The average is written with two decimals ("5.50"), while the sum keeps its own form
    // ("16.5").
    QTest::newRow("average of the values") << "" << false << "Importe" << SummaryKind::Average << QVariant(5.5) << "5.50";
    QTest::newRow("count of the values") << "" << false << "Importe" << SummaryKind::Count << QVariant(qint64(3)) << "3";
    QTest::newRow("count of a full column") << "" << false << "ID" << SummaryKind::Count << QVariant(qint64(4)) << "4";
    QTest::newRow("integer sum") << "" << false << "ID" << SummaryKind::Sum << QVariant(qint64(10)) << "10";
    // Dates have no footer text given, so these rows compare only the value.
    QTest::newRow("earliest date") << "" << false << "Fecha" << SummaryKind::Minimum << date(2024, 1, 31) << "";
    QTest::newRow("latest date") << "" << false << "Fecha" << SummaryKind::Maximum << date(2025, 2, 1) << "";
    QTest::newRow("no sum of dates") << "" << false << "Fecha" << SummaryKind::Sum << QVariant() << "";
    // With case ignored the minimum of "b", "a", "C" is "a" and the maximum "C"; ordered by code
    // the minimum would be "C" and the maximum "b".
    QTest::newRow("first text, case ignored") << "" << false << "Nombre" << SummaryKind::Minimum << QVariant("a") << "a";
    QTest::newRow("last text, case ignored") << "" << false << "Nombre" << SummaryKind::Maximum << QVariant("C") << "C";
    QTest::newRow("none") << "" << false << "Importe" << SummaryKind::None << QVariant() << "";
    // Filter "B" keeps only Nombre "b", row 1 with Importe 9.
    QTest::newRow("filtered, case ignored") << "B" << false << "Importe" << SummaryKind::Sum << QVariant(9.0) << "9";
    QTest::newRow("filtered count") << "B" << false << "ID" << SummaryKind::Count << QVariant(qint64(1)) << "1";
    // When the filter keeps no row the sum is a null value, but the count is 0.
    QTest::newRow("filter keeps nothing") << "z" << false << "Importe" << SummaryKind::Sum << QVariant() << "";
    QTest::newRow("filter keeps nothing, count") << "z" << false << "ID" << SummaryKind::Count << QVariant(qint64(0)) << "0";
    // 16.5 + 100 = 116.5.
    QTest::newRow("mirrored insert") << "" << true << "Importe" << SummaryKind::Sum << QVariant(116.5) << "116.5";
    QTest::newRow("mirrored insert, count") << "" << true << "ID" << SummaryKind::Count << QVariant(qint64(5)) << "5";
    // The filter "b" would hide Nombre "x", yet the inserted row still counts: its 100 is the
    // maximum.
    QTest::newRow("mirrored insert shows past the filter") << "b" << true << "Importe" << SummaryKind::Maximum
                                                           << QVariant(100.0) << "100";
}

void TestGridFooter::summaries()
{
    QFETCH(QString, filter);
    QFETCH(bool, insert);
    QFETCH(QString, column);
    QFETCH(SummaryKind, kind);
    QFETCH(QVariant, expected);
    QFETCH(QString, text);
    ui::DataGrid grid;
    grid.setLocale(QLocale::c());
    grid.setBrowseSet(m_set.get());
    const int c = grid.columnOf(column);
    grid.setColumnSummary(c, kind);
    // So the check that follows asserts the footer follows the later filter or insert instead of
    // computing for the first time.
    grid.summaryText(c);   // the footer has drawn the unfiltered rows
    if (!filter.isEmpty())
        grid.setColumnFilter(grid.columnOf("Nombre"), filter);
    if (insert)
        m_set->insertRecord({{"ID", 5}, {"Importe", 100}, {"Nombre", "x"}});
    // The free columnSummary function reads the set directly, apart from the grid.
    QCOMPARE(ui::columnSummary(*m_set, c, kind), expected);
    // The footer text is compared when a row gives one, or when the value is null, where the
    // footer must then be empty.
    if (!text.isEmpty() || expected.isNull())
        QCOMPARE(grid.summaryText(c), text);
}

// Drawn while rows still arrive, the footer ends with what reading every row at the end gives.
void TestGridFooter::summariesFollowALoad()
{
    db::Database &database = m_scratch->database();
    database.beginTransaction();
    // Rows 5 to 700 join the first four for 700 rows; id 5 gets month 5 % 12 + 1 = 6,
    // "2023-06-01", and Importe (5 % 7) * 0.1 - 0.3 = 0.2.
    for (int id = 5; id <= 700; ++id)
        database.execute("INSERT INTO T VALUES (?, ?, ?, ?)", {id, QString("2023-%1-01 00:00:00").arg(id % 12 + 1, 2, 10, QChar('0')),
                                                             (id % 7) * 0.1 - 0.3, QString("n%1").arg(id % 13)});
    database.commit();
    const QList<std::pair<QString, SummaryKind>> summaries{
        {"Importe", SummaryKind::Sum}, {"Nombre", SummaryKind::Maximum}, {"ID", SummaryKind::Count}, {"Fecha", SummaryKind::Minimum}};
    ui::DataGrid during, after;
    for (ui::DataGrid *grid : {&during, &after}) {
        grid->setLocale(QLocale::c());
        grid->setBrowseSet(m_set.get());
        for (const auto &[column, kind] : summaries)
            grid->setColumnSummary(grid->columnOf(column), kind);
    }
    // Zero-length slices make open() return while rows are still loading, which isLoading checks.
    m_set->setSliceMilliseconds(0);
    QSignalSpy finished(m_set.get(), &db::BrowseSet::loadFinished);
    // Descending order, unlike reopen(), so rows arrive in an order different from the first load.
    m_set->open("SELECT * FROM T ORDER BY ID DESC");
    QVERIFY(m_set->isLoading());
    for (const auto &[column, kind] : summaries)
        QVERIFY(!during.summaryText(during.columnOf(column)).isEmpty());
    QVERIFY(finished.wait(10000));
    QCOMPARE(m_set->rowCount(), 700);
    for (const auto &[column, kind] : summaries)
        QCOMPARE(during.summaryText(during.columnOf(column)), after.summaryText(after.columnOf(column)));
}

void TestGridFooter::footerWritesAmountsWithTheColumnEditor()
{
    ui::EditorItem amounts("qvImporte", ui::EditorKind::Number);
    // The sum is written through this editor's displayText, ending in " EUR"; the count stays a
    // plain "3".
    amounts.displayFormat = "#,##0.00 EUR";
    ui::DataGrid grid;
    grid.setBrowseSet(m_set.get());
    grid.setColumnEditor("Importe", &amounts);
    const int c = grid.columnOf("Importe");
    grid.setColumnSummary(c, SummaryKind::Sum);
    QCOMPARE(grid.summaryText(c), amounts.displayText(16.5));
    QVERIFY(grid.summaryText(c).endsWith(" EUR"));
    grid.setColumnSummary(c, SummaryKind::Count);
    QCOMPARE(grid.summaryText(c), QString("3"));
}

void TestGridFooter::footerShowsOnlyWithASummaryAndKeepsTheLastRowInReach()
{
    // 56 more rows, 60 in all, each with Importe 1; the test then scrolls to the end.
    for (int id = 5; id <= 60; ++id)
        m_scratch->database().execute(QString("INSERT INTO T (ID, Importe) VALUES (%1, 1)").arg(id));
    reopen();
    ui::DataGrid grid;
    grid.resize(400, 300);
    grid.setBrowseSet(m_set.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(!grid.footer()->isVisible());
    // Viewport height with no summary, the footer hidden.
    const int fullHeight = grid.viewport()->height();

    grid.setColumnSummary(grid.columnOf("Importe"), SummaryKind::Sum);
    QVERIFY(grid.footer()->isVisible());
    // The footer takes its height from the viewport and sits directly under it.
    QCOMPARE(grid.viewport()->height(), fullHeight - grid.footer()->height());
    QCOMPARE(grid.footer()->geometry().top(), grid.viewport()->geometry().bottom() + 1);
    const auto lastRowShows = [&grid] {
        // visualRect is in viewport coordinates, so a bottom below the viewport height means the
        // row is not covered by the footer.
        const QRect lastRow = grid.visualRect(grid.model()->index(grid.model()->rowCount() - 1, 0));
        return lastRow.isValid() && lastRow.bottom() < grid.viewport()->height();
    };
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QVERIFY2(lastRowShows(), "the last row hides under the footer");
    grid.setColumnSummary(grid.columnOf("ID"), SummaryKind::Count);   // the footer placed again at the bottom
    QVERIFY2(lastRowShows(), "the last row hides under the footer");
    grid.setColumnSummary(grid.columnOf("ID"), SummaryKind::None);

    grid.setColumnSummary(grid.columnOf("Importe"), SummaryKind::None);
    QVERIFY(!grid.footer()->isVisible());
    // With no summary left the footer hides and the viewport gets its full height back.
    QCOMPARE(grid.viewport()->height(), fullHeight);
}

void TestGridFooter::layoutKeepsSummariesAndFilters_data()
{
    QTest::addColumn<QString>("extraKey");   // written into the file before the restore
    QTest::addColumn<bool>("clearFilterBeforeStoringAgain");
    QTest::addColumn<int>("rowsShown");
    // 1 row shown means only Nombre "b" passes the stored filter "B".
    QTest::newRow("round trip") << "" << false << 1;
    // A filter key for a column T does not have; the restore must still succeed and keep the rest.
    QTest::newRow("filter on a column that is gone") << "Filter.GONE=\"x\"" << false << 1;
    // Storing again after clearing must leave no filter in the file, so all 4 rows show.
    QTest::newRow("cleared filter stays cleared") << "" << true << 4;
}

void TestGridFooter::layoutKeepsSummariesAndFilters()
{
    QFETCH(QString, extraKey);
    QFETCH(bool, clearFilterBeforeStoringAgain);
    QFETCH(int, rowsShown);
    const QString ini = m_dir.filePath("layout.ini");
    // The same section is used for storing and restoring.
    const QString section = "QvDBFormListA.cxGrid1DBTableView1";
    {
        ui::DataGrid grid;
        grid.setBrowseSet(m_set.get());
        grid.setColumnSummary(grid.columnOf("Importe"), SummaryKind::Average);
        grid.setColumnSummary(grid.columnOf("Fecha"), SummaryKind::Maximum);
        grid.setColumnFilter(grid.columnOf("Nombre"), " b");   // kept with its space: matches nothing
        // The second filter replaces the first, so "B" is what gets stored.
        grid.setColumnFilter(grid.columnOf("Nombre"), "B");
        QVERIFY(grid.storeLayout(ini, section));
        if (clearFilterBeforeStoringAgain) {
            grid.clearColumnFilters();
            QVERIFY(grid.storeLayout(ini, section));
        }
    }
    if (!extraKey.isEmpty()) {
        text::IniFile file = text::IniFile::load(ini);
        // Splits into key and value; the value keeps its quotes as written into the file.
        const QStringList pair = extraKey.split('=');
        file.setValue(section, pair[0], pair[1]);
        QVERIFY(file.save(ini));
    }
    // Loads all rows again, so the row count reflects only the restored filter.
    reopen();
    ui::DataGrid restored;
    restored.setBrowseSet(m_set.get());
    QVERIFY(restored.restoreLayout(ini, section));
    QCOMPARE(restored.columnSummary(restored.columnOf("Importe")), SummaryKind::Average);
    QCOMPARE(restored.columnSummary(restored.columnOf("Fecha")), SummaryKind::Maximum);
    QCOMPARE(restored.columnSummary(restored.columnOf("ID")), SummaryKind::None);
    QCOMPARE(restored.columnFilter(restored.columnOf("Nombre")), QString(rowsShown == 1 ? "B" : ""));
    QCOMPARE(m_set->rowCount(), rowsShown);
    // Restored summaries bring the footer back.
    QVERIFY(restored.isFooterShown());
}

void TestGridFooter::menusActOnTheirColumn_data()
{
    QTest::addColumn<bool>("footerMenu");
    QTest::addColumn<QString>("action");
    QTest::newRow("footer: maximum") << true << "SummaryMax";
    QTest::newRow("footer: none") << true << "SummaryNone";
    QTest::newRow("header: summary") << false << "SummaryCount";
    QTest::newRow("header: descending") << false << "SortDescending";
    QTest::newRow("header: clear sorting") << false << "ClearSorting";
    QTest::newRow("header: hide") << false << "HideColumn";
    QTest::newRow("header: clear filter") << false << "ClearFilter";
}

void TestGridFooter::menusActOnTheirColumn()
{
    QFETCH(bool, footerMenu);
    QFETCH(QString, action);
    ui::DataGrid grid;
    grid.setBrowseSet(m_set.get());
    const int c = grid.columnOf("Importe");
    grid.setColumnSummary(c, SummaryKind::Sum);
    // Sorting and the filter (1 row) are set so the header actions have something to change.
    grid.sortByValue(c, Qt::AscendingOrder);
    grid.setColumnFilter(grid.columnOf("Nombre"), "b");
    QMenu *menu = footerMenu ? ui::createFooterMenu(grid, c, &grid) : ui::createHeaderMenu(grid, c, &grid);
    auto *chosen = menu->findChild<QAction *>(action);
    QVERIFY(chosen);
    QVERIFY(chosen->isEnabled());
    chosen->trigger();
    const QHash<QString, SummaryKind> summaries{
        {"SummaryMax", SummaryKind::Maximum}, {"SummaryNone", SummaryKind::None}, {"SummaryCount", SummaryKind::Count}};
    // Any action other than the three summary ones leaves the Sum set above.
    QCOMPARE(grid.columnSummary(c), summaries.value(action, SummaryKind::Sum));
    QCOMPARE(grid.isFooterShown(), action != "SummaryNone");
    QCOMPARE(m_set->sortColumn(), action == "ClearSorting" ? -1 : c);
    QCOMPARE(m_set->sortOrder(), action == "SortDescending" ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(grid.isColumnHidden(c), action == "HideColumn");
    // Only ClearFilter brings back all 4 rows; the filter "b" otherwise leaves 1.
    QCOMPARE(m_set->rowCount(), action == "ClearFilter" ? 4 : 1);
}

void TestGridFooter::columnChooserBringsHiddenColumnsBack()
{
    ui::DataGrid grid;
    grid.setBrowseSet(m_set.get());
    // Column 1 is Fecha, in the table's column order ID, Fecha, Importe, Nombre.
    grid.setColumnHidden(1, true);
    grid.showColumnChooser();
    auto *list = grid.findChild<ui::GridColumnChooser *>()->findChild<QListWidget *>();
    // One checkable item per column, 4 in all.
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Checked);
    QVERIFY(!grid.isColumnHidden(1));

    // Hidden from the header's menu while the chooser is open; the last column showing stays.
    grid.setColumnHidden(0, true);
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    // Unchecking items 1 to 3 hides Fecha and Importe but not Nombre, which would leave no column
    // showing; with ID hidden that makes 3 hidden sections.
    for (int row = 1; row < 4; ++row)
        list->item(row)->setCheckState(Qt::Unchecked);
    QCOMPARE(grid.horizontalHeader()->hiddenSectionCount(), 3);
    QCOMPARE(list->item(3)->checkState(), Qt::Checked);
}

QTEST_MAIN(TestGridFooter)
#include "tst_gridfooter.moc"
