// The report designer: a report built from an empty template through its menus and property table
// prints as the same report written by hand; on the delivered templates, what it shows and saves is
// what the engine reads, and looking at an object changes nothing.
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateXml.h"
#include "platform/script/MemoryDataSet.h"
#include "reports/ReportDesigner.h"
#include "reports/ReportScriptEditor.h"
#include "support/BackEnds.h"
#include "ReportFixtures.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace parvela;
using parvela::report::TemplateNode;

// Qt Test fixture: each private slot is one test case, run by the main function that QTEST_MAIN
// generates at the end of the file.
class TestReportDesigner : public QObject {
    Q_OBJECT
private slots:
    void reportBuiltInTheDesignerPrintsAsWrittenByHand();
    void canvasShowsThePageAsItPrints();
    void dataPageQueriesAreInTheTree();
    void scriptTabEditsTheReportsScript();
    void clickingAnObjectChangesNothing();
};

namespace {

// Parses a template from the INFORMES folder under the test data folder, passing the full path
// along with the bytes.
TemplateNode deliveredTemplate(const QString &file)
{
    const QString path = testing::dataFolder() + QStringLiteral("/INFORMES/") + file;
    return parvela::report::readTemplate(testing::readFile(path), path);
}

// Depth-first search that checks a node before its children and returns the first path whose Name
// attribute equals name, or an empty path when nothing matches; document.node(from) is
// dereferenced, so from must point at an existing node.
TemplatePath pathNamed(const ReportDesignDocument &document, const TemplatePath &from, const QString &name)
{
    if (document.node(from)->attr(QStringLiteral("Name")) == name)
        return from;
    for (const TemplatePath &child : document.children(from)) {
        const TemplatePath found = pathNamed(document, child, name);
        if (!found.empty())
            return found;
    }
    return {};
}

// A choice of one of the tool bar's menus ("Añadir banda", "Añadir objeto").
bool choose(ReportDesigner &designer, const QString &menu, const QString &item)
{
    // Takes the first action with the matching text, under any tool button with the matching text
    // that has a menu; a false result becomes a failed QVERIFY in the tests.
    for (auto *button : designer.findChildren<QToolButton *>())
        if (button->text() == menu && button->menu())
            for (QAction *action : button->menu()->actions())
                if (action->text() == item) {
                    action->trigger();
                    return true;
                }
    return false;
}

// Types a value into the property table for the element selected, as a person does.
bool typeProperty(ReportDesigner &designer, const QString &name, const QString &value)
{
    // Column 0 of the table holds property names and column 1 their values; the table is looked up
    // by object name and used without a null check.
    auto *table = designer.findChild<QTableWidget *>(QStringLiteral("DesignerProperties"));
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == name) {
            // Setting the value cell's text is the path by which the edit reaches the document,
            // just as when a user edits the cell.
            table->item(row, 1)->setText(value);
            QCoreApplication::processEvents();  // applied once the table's edit is over
            // Succeeds only if the selected node's attribute now equals the typed text exactly, so
            // a value the designer rejects or rewrites returns false.
            return designer.document().node(designer.selected())->attr(name) == value;
        }
    return false;
}

// Dataset field reference with the field name as %1; for example, field.arg("Grupo") gives
// <frxDBDataset1."Grupo">.
const QString field = QStringLiteral("<frxDBDataset1.\"%1\">");

// The pages' texts with their places, to compare two reports as printed.
QStringList printed(const QByteArray &xml)
{
    // Three rows: two in group A (10.5 and 4.5, totalling 15) and one in group B (7.0), so the
    // grouped report has two groups with different totals.
    parvela::script::MemoryDataSet data;
    data.setData({QStringLiteral("Grupo"), QStringLiteral("Nombre"), QStringLiteral("Importe")},
                 {{QStringLiteral("A"), QStringLiteral("uno"), 10.5}, {QStringLiteral("A"), QStringLiteral("dos"), 4.5},
                  {QStringLiteral("B"), QStringLiteral("tres"), 7.0}});
    parvela::report::ReportEngine engine;
    engine.loadTemplate(parvela::report::readTemplate(xml, QStringLiteral("t.fr3")), QStringLiteral("t.fr3"));
    // Bound under the same name that the templates' DataSet attributes and field references use.
    engine.bindDataSet(QStringLiteral("frxDBDataset1"), &data);
    // A report that fails to prepare yields a single marker line, so a comparison shows the
    // failure instead of matching two empty lists.
    if (!engine.prepare())
        return {QStringLiteral("(not prepared)")};
    const parvela::report::PreparedReport &report = engine.prepared();
    QStringList out;
    // Each line reads "page x,y text", so two reports compare equal only if every printed text
    // lands on the same page at the same place.
    for (int page = 0; page < report.pageCount(); ++page)
        for (const parvela::report::DisplayItem &item : report.items(report.page(page)))
            out << QStringLiteral("%1 %2,%3 %4").arg(page).arg(item.x).arg(item.y).arg(report.text(report.page(page), item));
    return out;
}

} // namespace

void TestReportDesigner::reportBuiltInTheDesignerPrintsAsWrittenByHand()
{
    // Starts from a template holding one bare 210 by 297 page, as a new report would.
    ReportDesignDocument document(parvela::report::readTemplate(
        "<TfrxReport><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\"/></TfrxReport>", QStringLiteral("nuevo.fr3")));
    // The first callback receives saved bytes and reports success; the second callback ignores its
    // bytes.
    ReportDesigner designer(document, [](const QByteArray &) { return true; }, [](const QByteArray &) {});
    // Makes the dataset's three field names known to the designer, matching the columns of the
    // data in printed.
    designer.setDataSets({{QStringLiteral("frxDBDataset1"), {QStringLiteral("Grupo"), QStringLiteral("Nombre"), QStringLiteral("Importe")}}});
    // The page is selected first, so the first band added goes onto it.
    designer.select(document.pages().front());
    const auto band = [&](const QString &kind) { return choose(designer, QStringLiteral("Añadir banda"), kind); };
    // An empty text skips typing Text, so the data memos get their content from DataField alone.
    const auto memo = [&](const QString &text) {
        return choose(designer, QStringLiteral("Añadir objeto"), QStringLiteral("MemoView")) &&
               (text.isEmpty() || typeProperty(designer, QStringLiteral("Text"), text));
    };

    QVERIFY(band(QStringLiteral("ReportTitle")));
    QVERIFY(memo(QStringLiteral("Listado")));
    // Typed while the new memo is still selected, so the bold style goes to the title memo.
    QVERIFY(typeProperty(designer, QStringLiteral("Font.Style"), QStringLiteral("1")));
    QVERIFY(band(QStringLiteral("Child")));  // printed under the title it was added to
    QVERIFY(memo(QStringLiteral("por grupos")));
    QVERIFY(band(QStringLiteral("GroupHeader")));
    // The group key: rows change groups when the Grupo value changes.
    QVERIFY(typeProperty(designer, QStringLiteral("Condition"), field.arg(QStringLiteral("Grupo"))));
    QVERIFY(memo(QLatin1Char('[') + field.arg(QStringLiteral("Grupo")) + QLatin1Char(']')));
    QVERIFY(band(QStringLiteral("MasterData")));
    QVERIFY(typeProperty(designer, QStringLiteral("DataSet"), QStringLiteral("frxDBDataset1")));
    // Three memos in the MasterData band: Grupo keeps the default Left, while Nombre moves to 140
    // and Importe to 280, as in the hand-written Memo4 to Memo6.
    for (const QString &name : {QStringLiteral("Grupo"), QStringLiteral("Nombre"), QStringLiteral("Importe")}) {
        QVERIFY(memo(QString()));
        QVERIFY(typeProperty(designer, QStringLiteral("DataSet"), QStringLiteral("frxDBDataset1")));
        QVERIFY(typeProperty(designer, QStringLiteral("DataField"), name));
        if (name != QLatin1String("Grupo"))
            QVERIFY(typeProperty(designer, QStringLiteral("Left"), name == QLatin1String("Nombre") ? QStringLiteral("140") : QStringLiteral("280")));
    }
    QVERIFY(band(QStringLiteral("GroupFooter")));
    // Sums Importe over MasterData1 in each group footer; for group A this is 10.5 + 4.5 = 15,
    // which is checked below.
    QVERIFY(memo(QStringLiteral("[SUM(%1, MasterData1)]").arg(field.arg(QStringLiteral("Importe")))));
    QVERIFY(band(QStringLiteral("PageFooter")));
    QVERIFY(memo(QStringLiteral("Página [Page#]")));

    // Spells out the geometry that the comparison expects from the designer: memos at Left 8, Top
    // 4, 120 by 20, and bands 40 high, 60 apart.
    const QString byHand = QStringLiteral(
        "<TfrxReport><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
        "<TfrxReportTitle Name=\"ReportTitle1\" Height=\"40\" Child=\"Child1\">"
        "<TfrxMemoView Name=\"Memo1\" Left=\"8\" Top=\"4\" Width=\"120\" Height=\"20\" Text=\"Listado\" Font.Style=\"1\"/></TfrxReportTitle>"
        "<TfrxChild Name=\"Child1\" Top=\"60\" Height=\"40\">"
        "<TfrxMemoView Name=\"Memo2\" Left=\"8\" Top=\"4\" Width=\"120\" Height=\"20\" Text=\"por grupos\"/></TfrxChild>"
        "<TfrxGroupHeader Name=\"GroupHeader1\" Top=\"120\" Height=\"40\" Condition=\"%1\">"
        "<TfrxMemoView Name=\"Memo3\" Left=\"8\" Top=\"4\" Width=\"120\" Height=\"20\" Text=\"[%1]\"/></TfrxGroupHeader>"
        "<TfrxMasterData Name=\"MasterData1\" Top=\"180\" Height=\"40\" DataSet=\"frxDBDataset1\">"
        "<TfrxMemoView Name=\"Memo4\" Left=\"8\" Top=\"4\" Width=\"120\" Height=\"20\" DataSet=\"frxDBDataset1\" DataField=\"Grupo\"/>"
        "<TfrxMemoView Name=\"Memo5\" Left=\"140\" Top=\"4\" Width=\"120\" Height=\"20\" DataSet=\"frxDBDataset1\" DataField=\"Nombre\"/>"
        "<TfrxMemoView Name=\"Memo6\" Left=\"280\" Top=\"4\" Width=\"120\" Height=\"20\" DataSet=\"frxDBDataset1\" DataField=\"Importe\"/>"
        "</TfrxMasterData>"
        "<TfrxGroupFooter Name=\"GroupFooter1\" Top=\"240\" Height=\"40\">"
        "<TfrxMemoView Name=\"Memo7\" Left=\"8\" Top=\"4\" Width=\"120\" Height=\"20\" Text=\"[SUM(%2, MasterData1)]\"/></TfrxGroupFooter>"
        "<TfrxPageFooter Name=\"PageFooter1\" Top=\"300\" Height=\"40\">"
        "<TfrxMemoView Name=\"Memo8\" Left=\"8\" Top=\"4\" Width=\"120\" Height=\"20\" Text=\"Página [Page#]\"/></TfrxPageFooter>"
        "</TfrxReportPage></TfrxReport>")
        .arg(field.arg(QStringLiteral("Grupo")).toHtmlEscaped(), field.arg(QStringLiteral("Importe")).toHtmlEscaped());
    // The field references are HTML-escaped before being placed in byHand, because their quotes
    // and angle brackets would otherwise break the XML attributes.
    const QStringList expected = printed(byHand.toUtf8());
    // Guards that the child band really prints, so the final comparison cannot pass on a report
    // missing it.
    QVERIFY(expected.join(QLatin1Char('\n')).contains(QStringLiteral("por grupos")));
    QVERIFY(expected.join(QLatin1Char('\n')).contains(QStringLiteral("15")));  // group A's total
    // The designer's saved XML must print line for line as the hand-written report, positions
    // included.
    QCOMPARE(printed(document.save()), expected);
}

void TestReportDesigner::canvasShowsThePageAsItPrints()
{
    ReportDesignDocument document(deliveredTemplate(QStringLiteral("10.fr3")));
    ReportDesigner designer(document, [](const QByteArray &) { return true; }, [](const QByteArray &) {});
    auto *view = designer.findChild<QGraphicsView *>(QStringLiteral("DesignerCanvas"));
    // Looked up only to assert, at the end, that the template names the title memo.
    const TemplatePath title = pathNamed(document, document.pages().front(), QStringLiteral("MemoTitulo"));
    QGraphicsItem *item = nullptr;
    // The movable item whose tooltip shows the title text; if several match, the last one found
    // wins.
    for (QGraphicsItem *candidate : view->scene()->items())
        if ((candidate->flags() & QGraphicsItem::ItemIsMovable) && candidate->toolTip().contains(QStringLiteral("Ingresos y gastos")))
            item = candidate;
    QVERIFY(item);
    // Ten millimetres of margin, the band at its stored top (20), the memo at its place in the band.
    const double margin = 10 * 96 / 25.4;
    // So the memo's top left is expected near (37.8, 57.8).
    QCOMPARE(item->sceneBoundingRect().topLeft(), QPointF(margin, margin + 20));
    QCOMPARE(item->sceneBoundingRect().size(), QSizeF(518, 28));
    // The memo's first child item is taken as its text item.
    const auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item->childItems().value(0));
    QVERIFY(text);
    QVERIFY(text->font().bold());
    // 21 pixels at 96 dpi is 21 * 72 / 96 = 15.75 points.
    QCOMPARE(text->font().pointSizeF(), 21 * 72.0 / 96);
    QCOMPARE(text->brush().color(), QColor(0, 64, 128));
    QVERIFY(!title.empty());
}

void TestReportDesigner::dataPageQueriesAreInTheTree()
{
    ReportDesignDocument document(deliveredTemplate(QStringLiteral("10.fr3")));
    ReportDesigner designer(document, [](const QByteArray &) { return true; }, [](const QByteArray &) {});
    auto *tree = designer.findChild<QTreeWidget *>(QStringLiteral("DesignerTree"));
    // MatchStartsWith allows more text after the query name in the item's label; exactly one item
    // may match anywhere in the tree.
    const QList<QTreeWidgetItem *> found = tree->findItems(QStringLiteral("ADOQueryMeses"), Qt::MatchStartsWith | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    // Making the item current is what fills the property table with the query's properties.
    tree->setCurrentItem(found.front());
    auto *table = designer.findChild<QTableWidget *>(QStringLiteral("DesignerProperties"));
    QString sql;
    // Reads the SQL.Text row's value; if several rows had that name, the last would win.
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == QLatin1String("SQL.Text"))
            sql = table->item(row, 1)->text();
    QVERIFY(sql.startsWith(QStringLiteral("SELECT SUBSTR(Fecha, 1, 7) AS Mes")));

    // A new query of a template without a data page is one step that can be undone.
    ReportDesignDocument empty(parvela::report::readTemplate("<TfrxReport><TfrxReportPage Name=\"Page1\"/></TfrxReport>", QStringLiteral("n.fr3")));
    // Returns the path of the new query node, which the next line reads back.
    const TemplatePath query = empty.addQuery(QStringLiteral("Datos"), QStringLiteral("SELECT 1 AS Uno"));
    QCOMPARE(empty.node(query)->attr(QStringLiteral("UserName")), QStringLiteral("Datos"));
    // Reads the document root the way the engine does, so the query must be visible to the engine
    // under its UserName.
    const parvela::report::ReportDef described = parvela::report::describeReport(empty.root(), QStringLiteral("n.fr3"));
    QCOMPARE(int(described.queries.size()), 1);
    QCOMPARE(described.queries.front().name, QStringLiteral("Datos"));
    // One undo removes both the query and the data page created for it.
    empty.undoStack()->undo();
    QVERIFY(empty.dataPage().empty());
}

void TestReportDesigner::scriptTabEditsTheReportsScript()
{
    ReportDesignDocument document(deliveredTemplate(QStringLiteral("30.fr3")));
    QByteArray saved;
    // The save callback captures the bytes it is given, so the test can parse what was saved.
    ReportDesigner designer(document, [&](const QByteArray &xml) { saved = xml; return true; }, [](const QByteArray &) {});
    QPlainTextEdit *code = designer.scriptEditor()->editor();
    QVERIFY(code->toPlainText().contains(QStringLiteral("function MonthTitle")));
    QVERIFY(code->toPlainText().contains(QStringLiteral("DayText")));
    // Loading the template and filling the script tab must not mark the document as modified.
    QVERIFY(!document.isModified());

    code->appendPlainText(QStringLiteral("// revisado"));
    // Saving takes the editor's text into the document and hands the XML to the save callback.
    QVERIFY(designer.save());
    const TemplateNode root = parvela::report::readTemplate(saved, QStringLiteral("30.fr3"));
    // The script is stored in the ScriptText.Text attribute and ends with the appended line.
    QVERIFY(root.attr(QStringLiteral("ScriptText.Text")).endsWith(QStringLiteral("// revisado")));
    QVERIFY(root.attr(QStringLiteral("ScriptText.Text")).contains(QStringLiteral("function MonthTitle")));
    // No ScriptText entry is left in the root beside it.
    QVERIFY(!root.has(QStringLiteral("ScriptText")));
}

void TestReportDesigner::clickingAnObjectChangesNothing()
{
    ReportDesignDocument document(deliveredTemplate(QStringLiteral("30.fr3")));
    ReportDesigner designer(document, [](const QByteArray &) { return true; }, [](const QByteArray &) {});
    const TemplatePath memo = pathNamed(document, document.pages().front(), QStringLiteral("MemoDia"));
    QVERIFY(!memo.empty());
    // Geometry stored in the template, read before any interaction, to compare with the state
    // after the clicks.
    const QRectF before = ReportDesignDocument::geometry(*document.node(memo));
    QCOMPARE(before, QRectF(0, 0, 70, 17));
    // The window is shown and exposed so that mouse events reach a real viewport.
    designer.resize(1400, 900);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));

    auto *view = designer.findChild<QGraphicsView *>(QStringLiteral("DesignerCanvas"));
    QGraphicsItem *item = nullptr;
    for (QGraphicsItem *candidate : view->scene()->items())
        if ((candidate->flags() & QGraphicsItem::ItemIsMovable) && candidate->toolTip().contains(QStringLiteral("DayText")))
            item = candidate;
    QVERIFY(item);
    // Scrolls the item into view so that mapFromScene gives a point inside the viewport.
    view->ensureVisible(item);
    // A click inside, and one on the corner a drag would resize from.
    for (const QPointF &inScene : {item->sceneBoundingRect().center(), item->sceneBoundingRect().bottomRight() - QPointF(2, 2)}) {
        const QPoint at = view->mapFromScene(inScene);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        // Lets events queued by the click be processed before selection is checked.
        QTest::qWait(50);
        // Each click must select the memo.
        QCOMPARE(designer.selected(), memo);
    }
    // After both clicks, the memo's stored geometry must be unchanged and the document still
    // unmodified.
    QCOMPARE(ReportDesignDocument::geometry(*document.node(memo)), before);
    QVERIFY(!document.isModified());
}

// QTEST_MAIN creates the application object and runs the slots in the order they are declared.
QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
