// The grid over a browse set: sorting by value, layouts kept per window and view (also over a column
// fitted to its caption), and a sorted and filtered grid whose set is reopened by a search.
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditorItem.h"
#include "support/BackEnds.h"

#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;

class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sortsByValue_data();
    void sortsByValue();
    void layoutIsKeptPerWindowAndView();
    void readOnlyLayoutFileIsNotWritten();
    void layoutSurvivesReopen();
    void captionFitYieldsToAStoredWidth();
    void sortedGridReopenedBySearch_data() { testing::addBackEndRows(); }
    void sortedGridReopenedBySearch();
    void backgroundSearchKeepsTheHeader();
    void editorDelegateIsMadeOnce();

private:
    QStringList columnTexts(ui::DataGrid &grid, int column) const;
    std::unique_ptr<testing::ScratchDatabase> m_scratch;
    std::unique_ptr<db::BrowseSet> m_set;
    QTemporaryDir m_dir;
};

void TestDataGrid::init()
{
    m_scratch = std::make_unique<testing::ScratchDatabase>(testing::backEnds().first(), "grid");
    db::Database &database = m_scratch->database();
    database.execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, Fecha DATETIME, Importe DOUBLE, Nombre VARCHAR(20))");
    database.execute("INSERT INTO T VALUES (1, '2024-01-31 00:00:00', 9, 'b')");
    database.execute("INSERT INTO T VALUES (2, '2025-02-01 00:00:00', 10, 'a')");
    database.execute("INSERT INTO T VALUES (3, '2024-12-01 00:00:00', -2.5, 'c')");
    m_set = std::make_unique<db::BrowseSet>(database);
    m_set->open("SELECT * FROM T ORDER BY ID");
    m_set->ensureLoaded();
}

void TestDataGrid::cleanup()
{
    m_set.reset();
    m_scratch.reset();
}

QStringList TestDataGrid::columnTexts(ui::DataGrid &grid, int column) const
{
    QStringList texts;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        texts << grid.model()->index(row, column).data().toString();
    return texts;
}

void TestDataGrid::sortsByValue_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("dates") << "Fecha" << QStringList{"1", "3", "2"};
    QTest::newRow("amounts") << "Importe" << QStringList{"3", "1", "2"};
}

void TestDataGrid::sortsByValue()
{
    QFETCH(QString, column);
    QFETCH(QStringList, ids);
    ui::DataGrid grid;
    grid.setBrowseSet(m_set.get());
    grid.horizontalHeader()->sectionClicked(grid.columnOf(column));
    QCOMPARE(columnTexts(grid, 0), ids);
    grid.horizontalHeader()->sectionClicked(grid.columnOf(column));
    std::reverse(ids.begin(), ids.end());
    QCOMPARE(columnTexts(grid, 0), ids);
}

void TestDataGrid::layoutIsKeptPerWindowAndView()
{
    const QString ini = m_dir.filePath("layout.ini");
    {
        ui::DataGrid grid;
        grid.setBrowseSet(m_set.get());
        grid.horizontalHeader()->resizeSection(3, 217);
        grid.horizontalHeader()->setSectionHidden(1, true);
        grid.horizontalHeader()->moveSection(3, 0);
        grid.horizontalHeader()->sectionClicked(grid.columnOf("Nombre"));
        QVERIFY(grid.storeLayout(ini, "QvDBFormListA.cxGrid1DBTableView1"));
    }
    m_set->sortBy(-1);
    ui::DataGrid restored;
    restored.setBrowseSet(m_set.get());
    QVERIFY(restored.restoreLayout(ini, "QvDBFormListA.cxGrid1DBTableView1"));
    QCOMPARE(restored.horizontalHeader()->sectionSize(3), 217);
    QVERIFY(restored.horizontalHeader()->isSectionHidden(1));
    QCOMPARE(restored.horizontalHeader()->logicalIndex(0), 3);
    QCOMPARE(columnTexts(restored, 3), (QStringList{"a", "b", "c"}));

    // Another window's grid of the same view name finds nothing of it.
    m_set->sortBy(-1);
    ui::DataGrid other;
    other.setBrowseSet(m_set.get());
    QVERIFY(!other.restoreLayout(ini, "QvDBFormListB.cxGrid1DBTableView1"));
    QVERIFY(!other.horizontalHeader()->isSectionHidden(1));
    QCOMPARE(columnTexts(other, 0), (QStringList{"1", "2", "3"}));
}

void TestDataGrid::readOnlyLayoutFileIsNotWritten()
{
    const QString ini = m_dir.filePath("locked.ini");
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[X]\nA=1\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ui::DataGrid grid;
    grid.setBrowseSet(m_set.get());
    QVERIFY(!grid.storeLayout(ini, "W.V"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[X]\nA=1\n"));
}

void TestDataGrid::layoutSurvivesReopen()
{
    ui::DataGrid grid;
    grid.setBrowseSet(m_set.get());
    grid.horizontalHeader()->setSectionHidden(2, true);
    grid.horizontalHeader()->resizeSection(3, 150);
    m_set->open("SELECT * FROM T WHERE ID > 1");
    m_set->ensureLoaded();
    QVERIFY(grid.horizontalHeader()->isSectionHidden(2));
    QCOMPARE(grid.horizontalHeader()->sectionSize(3), 150);
    QCOMPARE(grid.focusedRecord(), m_set->currentRecord());
    QVERIFY(grid.focusedRecord() >= 0);
}

// A column fitted to its caption shows it whole until a stored layout gives it a width of its own,
// which then stays, also over a reopen of the set.
void TestDataGrid::captionFitYieldsToAStoredWidth()
{
    const QString ini = m_dir.filePath("narrow.ini");
    {
        ui::DataGrid grid;
        grid.setBrowseSet(m_set.get());
        grid.horizontalHeader()->resizeSection(3, 40);
        QVERIFY(grid.storeLayout(ini, "W.V"));
    }
    ui::DataGrid grid;
    grid.setBrowseSet(m_set.get());
    grid.setColumnCaption("Nombre", "Nombre completo del remitente del apunte");
    grid.fitColumnToCaption("Nombre");
    QHeaderView *header = grid.horizontalHeader();
    QVERIFY(header->sectionSize(3) > 40);
    QVERIFY(header->sectionSize(3) >= header->sectionSizeHint(3));
    QVERIFY(grid.restoreLayout(ini, "W.V"));
    QCOMPARE(header->sectionSize(3), 40);
    m_set->open("SELECT * FROM T WHERE ID > 1");
    m_set->ensureLoaded();
    QCOMPARE(header->sectionSize(3), 40);
}

// The grid brings its sort and filters back while the reopened set is still loading its first
// slice; the search's rows must come whole, once, in the kept order.
void TestDataGrid::sortedGridReopenedBySearch()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), "gridsearch");
    db::Database &database = scratch.database();
    database.execute("CREATE TABLE D (ID INTEGER PRIMARY KEY, Detalle VARCHAR(40), N INTEGER)");
    database.beginTransaction();
    for (int i = 0; i < 1500; ++i)
        database.execute("INSERT INTO D VALUES (?, ?, ?)",
                         {i, i % 3 ? QStringLiteral("Sueldo neto %1").arg(i) : QStringLiteral("Caja %1").arg(i), i % 10});
    database.commit();
    db::BrowseSet set(database);
    set.setSliceMilliseconds(0);
    ui::DataGrid grid;
    grid.setBrowseSet(&set);
    set.open("SELECT * FROM D");
    grid.horizontalHeader()->sectionClicked(grid.columnOf("ID"));
    grid.horizontalHeader()->sectionClicked(grid.columnOf("ID"));   // descending
    grid.setColumnFilter(grid.columnOf("N"), "7");
    QSignalSpy finished(&set, &db::BrowseSet::loadFinished);

    for (const char *search : {"%neto%", "%"}) {
        finished.clear();
        set.open("SELECT * FROM D WHERE Detalle LIKE ?", {QString::fromLatin1(search)});
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY(!set.isLoading());
        QCOMPARE(set.sortColumn(), grid.columnOf("ID"));
        QCOMPARE(set.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(grid.columnFilter(grid.columnOf("N")), QStringLiteral("7"));
        const int expected = search[1] == 'n' ? 100 : 150;
        QCOMPARE(grid.model()->rowCount(), expected);
        const QStringList ids = columnTexts(grid, 0);
        QCOMPARE(ids.first(), search[1] == 'n' ? QStringLiteral("1487") : QStringLiteral("1497"));
        for (int row = 1; row < ids.size(); ++row)
            QVERIFY(ids[row - 1].toInt() > ids[row].toInt());
    }
    // A refresh closes the set first, and reopens it the same way.
    set.close();
    set.open("SELECT * FROM D");
    QCOMPARE(set.recordCount(), 1500);
    QCOMPARE(grid.model()->rowCount(), 150);
    QCOMPARE(set.sortColumn(), grid.columnOf("ID"));
    QCOMPARE(columnTexts(grid, 0).first(), QStringLiteral("1497"));
}

// A search run in the background keeps the columns: the grid's header stays as the person left it
// (widths, order, hidden columns, sort indicator) without a reset of the model, and the sort and
// the column filter hold for the search's rows; a search that takes no row away says nothing to
// the views. A statement with other columns resets the grid once.
void TestDataGrid::backgroundSearchKeepsTheHeader()
{
    ui::DataGrid grid;
    grid.setBrowseSet(m_set.get());
    QHeaderView *header = grid.horizontalHeader();
    header->resizeSection(3, 150);
    header->moveSection(3, 0);
    header->setSectionHidden(2, true);
    grid.sortByValue(grid.columnOf("Nombre"), Qt::DescendingOrder);
    grid.setColumnFilter(grid.columnOf("Fecha"), "2024");
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy removals(grid.model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy finished(m_set.get(), &db::BrowseSet::loadFinished);
    const auto search = [&](const char *sql) {
        finished.clear();
        m_set->openInBackground(sql);
        return finished.wait();
    };

    QVERIFY(search("SELECT * FROM T WHERE ID > 0"));
    QCOMPARE(columnTexts(grid, 3), (QStringList{"c", "b"}));
    QCOMPARE(resets.size(), 0);
    QCOMPARE(removals.size(), 1);
    QCOMPARE(header->sectionSize(3), 150);
    QCOMPARE(header->visualIndex(3), 0);
    QVERIFY(header->isSectionHidden(2));
    QCOMPARE(header->sortIndicatorSection(), 3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(grid.focusedRecord(), m_set->currentRecord());
    QCOMPARE(m_set->value(grid.focusedRecord(), "Nombre").toString(), QStringLiteral("c"));

    QVERIFY(search("SELECT * FROM T WHERE ID > 9"));
    QVERIFY(search("SELECT * FROM T WHERE ID > 9"));
    QCOMPARE(removals.size(), 2);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(grid.focusedRecord(), -1);
    QCOMPARE(m_set->currentRecord(), -1);

    QVERIFY(search("SELECT ID, Nombre FROM T"));
    QCOMPARE(resets.size(), 1);
    QCOMPARE(m_set->sortColumn(), m_set->columnIndex("Nombre"));
    QCOMPARE(header->sectionSize(m_set->columnIndex("Nombre")), 150);
}

// A column's editor gives the grid one delegate for it, kept while the set is opened again and
// again; a new editor for the column replaces it.
void TestDataGrid::editorDelegateIsMadeOnce()
{
    ui::EditorItem amounts(QStringLiteral("Importes"), ui::EditorKind::Number);
    ui::EditorItem otherAmounts(QStringLiteral("Otros"), ui::EditorKind::Number);
    ui::DataGrid grid;
    grid.setBrowseSet(m_set.get());
    grid.setColumnEditor("Importe", &amounts);
    QAbstractItemDelegate *delegate = grid.itemDelegateForColumn(grid.columnOf("Importe"));
    QVERIFY(delegate);
    const qsizetype delegates = grid.findChildren<QAbstractItemDelegate *>().size();
    for (int i = 0; i < 3; ++i) {
        m_set->open("SELECT * FROM T WHERE ID > ?", {i});
        m_set->ensureLoaded();
    }
    QCOMPARE(grid.itemDelegateForColumn(grid.columnOf("Importe")), delegate);
    QCOMPARE(grid.findChildren<QAbstractItemDelegate *>().size(), delegates);
    grid.setColumnEditor("Importe", &otherAmounts);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(grid.itemDelegateForColumn(grid.columnOf("Importe")) != delegate);
    QCOMPARE(grid.findChildren<QAbstractItemDelegate *>().size(), delegates);
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
