// Laying out small hand-written templates whose pages are known: group totals, page breaks with
// repeated headers, page counts with and without a second pass, stretched memos, script events,
// a script that never ends, and template queries that fail.
#include "platform/db/Database.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportItemObject.h"
#include "platform/report/TemplateXml.h"
#include "platform/report/ReportDialogPage.h"
#include "platform/script/MemoryDataSet.h"
#include "platform/ui/DateField.h"

#include "support/BackEnds.h"
#include "support/NumberTable.h"

#include <QBuffer>
#include <QImage>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <map>

using namespace parvela::report;
using parvela::script::MemoryDataSet;

namespace {

// Builds one memo, 200 wide, at Left 0. The text is escaped for an XML attribute, so the quotes
// and angle brackets of expressions survive. extra is appended raw: it must already be valid
// attributes, and a "%" in it is never touched by arg.
QString memo(const QString &name, const QString &text, const QString &extra = QString(), double top = 0, double height = 18)
{
    return QStringLiteral("<TfrxMemoView Name=\"%1\" Left=\"0\" Top=\"%2\" Width=\"200\" Height=\"%3\" ").arg(name).arg(top).arg(height)
           + QStringLiteral("Text=\"") + text.toHtmlEscaped() + QStringLiteral("\" ") + extra + QStringLiteral("/>");
}

// %1 appears twice, so the class names both the opening and the closing tag. extra and content go
// in through the last, multi-argument arg, which does not rescan what it inserts, so a format such
// as "%2.2n" inside a memo reaches the template unchanged.
QString band(const QString &cls, const QString &name, double top, double height, const QString &content, const QString &extra = QString())
{
    return QStringLiteral("<%1 Name=\"%2\" Top=\"%3\" Height=\"%4\" Width=\"700\" %5>%6</%1>")
        .arg(cls, name)
        .arg(top)
        .arg(height)
        .arg(extra, content);
}

// All margins are zero, so band positions map straight onto the page. Paper height is in
// millimetres. rootExtra lands on the TfrxReport element. The bands are substituted last, so no
// later arg can replace "%" sequences inside them.
QString report(const QString &bands, const QString &rootExtra = QString(), double paperHeight = 297)
{
    return QStringLiteral("<TfrxReport %1><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"%2\" "
                          "LeftMargin=\"0\" RightMargin=\"0\" TopMargin=\"0\" BottomMargin=\"0\">%3</TfrxReportPage></TfrxReport>")
        .arg(rootExtra)
        .arg(paperHeight)
        .arg(bands);
}

// The texts of each page, in drawing order.
QList<QStringList> pageTexts(const PreparedReport &prepared)
{
    // Only text items are collected, so pictures and shapes do not shift the lists.
    QList<QStringList> pages;
    for (int p = 0; p < prepared.pageCount(); ++p) {
        QStringList texts;
        for (const DisplayItem &item : prepared.items(prepared.page(p)))
            if (item.kind == DisplayItem::Text)
                texts << prepared.text(prepared.page(p), item);
        pages << texts;
    }
    return pages;
}

// data is declared before engine, so the engine, which bindDataSet gives a pointer to data, is
// destroyed first.
struct Fixture {
    MemoryDataSet data;
    ReportEngine engine;
    // "test.fr3" is the name that error messages must carry.
    explicit Fixture(const QString &xml, const QStringList &fields = {}, std::vector<QVariantList> rows = {})
    {
        data.setData(fields, std::move(rows));
        engine.loadTemplate(readTemplate(xml.toUtf8(), QStringLiteral("test.fr3")), QStringLiteral("test.fr3"));
        engine.bindDataSet(QStringLiteral("frxDBDataset1"), &data);
    }
};

std::vector<QVariantList> numberedRows(int count)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({i});
    return rows;
}

// A report of one data band over the template's query Q (its column V).
void loadQueryReport(ReportEngine &engine, parvela::db::Database &database, const QString &sql)
{
    // The band reads the data set by its UserName Q, not by the component name Q1.
    const QString xml = QStringLiteral("<TfrxReport><TfrxDataPage Name=\"Data\"><TfrxADOQuery Name=\"Q1\" UserName=\"Q\" "
                                       "SQL.Text=\"%1\"/></TfrxDataPage><TfrxReportPage Name=\"Page1\">%2</TfrxReportPage></TfrxReport>")
                            .arg(sql.toHtmlEscaped(), band("TfrxMasterData", "MasterData1", 0, 30, memo("M", "[<Q.\"V\">]"), "DataSetName=\"Q\""));
    engine.loadTemplate(readTemplate(xml.toUtf8(), QStringLiteral("query.fr3")), QStringLiteral("query.fr3"));
    // The lambda keeps a reference to the database, which must outlive every prepare.
    engine.setDefaultConnection([&database] { return &database; });
}

} // namespace

class TestReportLayout : public QObject {
    Q_OBJECT
private slots:
    void groupsWithTotals()
    {
        const QString value = QStringLiteral("<frxDBDataset1.\"Importe\">");
        Fixture f(report(band("TfrxGroupHeader", "GH", 10, 20, memo("M1", "G:[<frxDBDataset1.\"Grupo\">]"),
                              "Condition=\"&lt;frxDBDataset1.&quot;Grupo&quot;&gt;\"")
                         + band("TfrxMasterData", "MasterData1", 40, 20, memo("M2", "[Line#] " + QStringLiteral("[%1]").arg(value)),
                                "DataSetName=\"frxDBDataset1\"")
                         + band("TfrxGroupFooter", "GF", 70, 20, memo("M3", "T:[SUM(" + value + ",MasterData1)] of [<frxDBDataset1.\"Grupo\">]"))
                         + band("TfrxReportSummary", "RS", 100, 20,
                                memo("M4", "Total:[SUM(" + value + ", MasterData1)] N:[COUNT(MasterData1)] Max:[MAX(" + value
                                               + ",MasterData1)] Avg:[FormatFloat('0.00', AVG(" + value + ",MasterData1))]")
                                    + memo("M5", "Big:[SUM(IIF(" + value + " > 6, " + value + ", 0), MasterData1)]", "", 20))),
                  {QStringLiteral("Grupo"), QStringLiteral("Importe")},
                  {{QStringLiteral("A"), 10.0}, {QStringLiteral("A"), 5.5}, {QStringLiteral("B"), 7.0}});
        // The cursor is moved to row 2 before layout. The report must still read from the first
        // row and then leave the cursor where it found it.
        f.data.next();
        f.data.next();
        QVERIFY(f.engine.prepare());
        QCOMPARE(f.engine.prepared().pageCount(), 1);
        // Line# restarts in each group. A sums 10 + 5,5 = 15,5. The average is 22,5 / 3 = 7,5,
        // printed as 7,50. "Big" adds only the values above 6: 10 + 7 = 17. Decimals print with a
        // comma.
        QCOMPARE(pageTexts(f.engine.prepared()).at(0),
                 QStringList({"G:A", "1 10", "2 5,5", "T:15,5 of A", "G:B", "1 7", "T:7 of B", "Total:22,5 N:3 Max:10 Avg:7,50", "Big:17"}));
        QCOMPARE(f.data.currentRow(), 2);  // the bound set's cursor is where it was
    }

    // A bound set with an edit under way is posted before the report reads it, as moving its
    // cursor would; the report prints the edited value and the set's cursor stays put.
    void boundSetInEditIsPostedFirst()
    {
        // Three rows, 1 to 3. The edit below changes the second one, at index 1, to 20.
        Fixture f(report(band("TfrxMasterData", "MasterData1", 0, 20, memo("M", "[<frxDBDataset1.\"N\">]"), "DataSetName=\"frxDBDataset1\"")),
                  {QStringLiteral("N")}, numberedRows(3));
        f.data.next();
        f.data.edit();
        f.data.setFieldValue(0, 20);
        QVERIFY(f.engine.prepare());
        QCOMPARE(pageTexts(f.engine.prepared()).at(0), QStringList({"1", "20", "3"}));
        // Posting ends the edit, so the set is back to browsing.
        QCOMPARE(f.data.state(), MemoryDataSet::State::Browse);
        QCOMPARE(f.data.currentRow(), 1);
    }

    void pageBreaksRepeatHeadersAndCountPages_data()
    {
        QTest::addColumn<bool>("doublePass");
        QTest::newRow("one pass") << false;
        QTest::newRow("two passes") << true;
    }
    void pageBreaksRepeatHeadersAndCountPages()
    {
        QFETCH(bool, doublePass);
        // 50 mm is 189 pixels: 20 of page header, 20 of page footer, 20 of header, 4 rows of 30.
        const QString xml = report(band("TfrxPageHeader", "PH", 0, 20, memo("M1", "H[Page#]"))
                                       + band("TfrxHeader", "HD", 30, 20, memo("M2", "Col"), "ReprintOnNewPage=\"True\"")
                                       + band("TfrxMasterData", "MasterData1", 60, 30, memo("M3", "R[<frxDBDataset1.\"N\">]"),
                                              "DataSetName=\"frxDBDataset1\"")
                                       + band("TfrxPageFooter", "PF", 200, 20, memo("M4", "Página [Page#] de [TotalPages#]")),
                                   doublePass ? QStringLiteral("EngineOptions.DoublePass=\"True\"") : QString(), 50);
        Fixture f(xml, {QStringLiteral("N")}, numberedRows(10));
        QVERIFY(f.engine.prepare());
        const auto pages = pageTexts(f.engine.prepared());
        // Both variants print "de 3", so even a single pass fills in the page count.
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages.at(0), QStringList({"H1", "Col", "R1", "R2", "R3", "R4", "Página 1 de 3"}));
        QCOMPARE(pages.at(1), QStringList({"H2", "Col", "R5", "R6", "R7", "R8", "Página 2 de 3"}));
        QCOMPARE(pages.at(2), QStringList({"H3", "Col", "R9", "R10", "Página 3 de 3"}));
        // The footer sits at the bottom of each page.
        const auto last = f.engine.prepared().items(f.engine.prepared().page(2)).back();
        // The last item drawn is the footer memo. 50 × 96 / 25.4 ≈ 188.98 pixels of page minus the
        // 20-pixel footer puts it at about 168.98.
        QVERIFY(std::abs(last.y - (50 * 96 / 25.4 - 20)) < 0.01);
    }

    // Repeated headers taller than the page go on each new page without breaking it again.
    void headersTallerThanThePageEnd()
    {
        const QString xml = report(band("TfrxHeader", "HD", 10, 120, memo("M1", "H"), "ReprintOnNewPage=\"True\"")
                                       + band("TfrxGroupHeader", "GH", 20, 100, memo("M2", "G"), "Condition=\"'same'\" ReprintOnNewPage=\"True\"")
                                       + band("TfrxMasterData", "MasterData1", 30, 30, memo("M3", "R"), "DataSetName=\"frxDBDataset1\""),
                                   QString(), 50);
        Fixture f(xml, {QStringLiteral("N")}, numberedRows(3));
        QVERIFY(f.engine.prepare());
        const auto pages = pageTexts(f.engine.prepared());
        // The 120-pixel header fits page 1 alone. With the 100-pixel group header it needs 220 of
        // the 189 pixels, so G moves to page 2 under a reprinted H. The row then breaks to page 3.
        // From there each row gets a page with H and G reprinted above it, even though they
        // already overflow, and layout ends after five pages.
        QCOMPARE(pages, QList<QStringList>({{"H"}, {"H", "G"}, {"H", "G", "R"}, {"H", "G", "R"}, {"H", "G", "R"}}));
    }

    void secondPassKnowsTheCountInsideExpressions()
    {
        // Each row starts its own page, so three rows give three pages. Only with the count known
        // from the first pass can the IIF tell which page is the last.
        const QString xml = report(band("TfrxMasterData", "MasterData1", 10, 100, memo("M1", "[IIF(<Page#> = <TotalPages#>, 'last', 'more')]"),
                                        "DataSetName=\"frxDBDataset1\"  StartNewPage=\"True\""),
                                   QStringLiteral("EngineOptions.DoublePass=\"True\""));
        Fixture f(xml, {QStringLiteral("N")}, numberedRows(3));
        QVERIFY(f.engine.prepare());
        QCOMPARE(pageTexts(f.engine.prepared()), QList<QStringList>({{"more"}, {"more"}, {"last"}}));
    }

    void stretchedMemoGrowsItsBand()
    {
        const QString longText = QStringLiteral("palabra ").repeated(60);
        const QString xml = report(band("TfrxMasterData", "MasterData1", 10, 20,
                                        memo("M1", "[<frxDBDataset1.\"T\">]", "StretchMode=\"smMaxHeight\" WordWrap=\"True\""),
                                        "DataSetName=\"frxDBDataset1\" Stretched=\"True\""));
        Fixture f(xml, {QStringLiteral("T")}, {{longText}, {QStringLiteral("corto")}});
        QVERIFY(f.engine.prepare());
        const auto items = f.engine.prepared().items(f.engine.prepared().page(0));
        QCOMPARE(items.size(), size_t(2));
        // Sixty words wrapped in 200 pixels make the first memo grow well past its band's 20.
        QVERIFY2(items[0].height > 60, qPrintable(QString::number(items[0].height)));
        QCOMPARE(items[1].y, items[0].y + items[0].height);  // the next row starts below the grown one
        // The short row's memo is 18 high in the template but comes back 20, its band's height.
        QCOMPARE(items[1].height, 20.0f);
    }

    void scriptEventsChangeObjects()
    {
        // The event runs before each row prints. It shows Memo2 only on even N and adds N to the
        // report variable Sum. It then sets Memo1's text to an expression that is evaluated after
        // the assignment. The unset Sum counts as 0, as the first row's "1" shows.
        const QString script = QStringLiteral(
            "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\n"
            "begin\n  Memo2.Visible := <frxDBDataset1.\"N\"> mod 2 = 0;\n  Set('Sum', Get('Sum') + <frxDBDataset1.\"N\">);\n"
            "  Memo1.Text := 'n=' + IntToStr(<frxDBDataset1.\"N\">) + ' [<Sum>]';\nend;\n"
            "begin\nend.");
        const QString xml = report(band("TfrxMasterData", "MasterData1", 10, 20, memo("Memo1", "x") + memo("Memo2", "even", "", 0, 18),
                                        "DataSetName=\"frxDBDataset1\" OnBeforePrint=\"MasterData1OnBeforePrint\""),
                                   QStringLiteral("ScriptText.Text=\"%1\"").arg(script.toHtmlEscaped().replace("\n", "&#10;")));
        Fixture f(xml, {QStringLiteral("N")}, numberedRows(3));
        QVERIFY(f.engine.prepare());
        // Running sums 1, 3 and 6. "even" appears only after row 2.
        QCOMPARE(pageTexts(f.engine.prepared()).at(0), QStringList({"n=1 1", "n=2 3", "even", "n=3 6"}));
    }

    void displayFormatsHighlightAndHiddenZeros()
    {
        const QString v = QStringLiteral("[<frxDBDataset1.\"V\">]");
        const QString xml = report(band("TfrxMasterData", "MasterData1", 10, 20,
                                        memo("A", v, "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\" HideZeros=\"True\" "
                                                     "Highlight.Condition=\"Value &lt; 0\" Highlight.Font.Color=\"255\"")
                                            + QStringLiteral("<TfrxMemoView Name=\"B\" Width=\"200\" Height=\"18\" Text=\"%1\" "
                                                             "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"#,##0.00\">"
                                                             "<TfrxHighlight Condition=\"Value &gt; 1\" Fill.BackColor=\"65280\"/></TfrxMemoView>")
                                                  .arg(v.toHtmlEscaped())
                                            + memo("C", "[<frxDBDataset1.\"D\">]", "DisplayFormat.Kind=\"fkDateTime\" DisplayFormat.FormatStr=\"mmmm yyyy\"")
                                            + memo("E", "[<frxDBDataset1.\"G\">]", "SuppressRepeated=\"True\""),
                                        "DataSetName=\"frxDBDataset1\""),
                                   QString());
        // Each row yields four items, A, B, C and E. On the second row the zero is hidden in A but
        // shown in B, and the repeated "x" in E is suppressed.
        Fixture f(xml, {QStringLiteral("V"), QStringLiteral("D"), QStringLiteral("G")},
                  {{1234.5, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QStringLiteral("x")},
                   {0.0, QDateTime(QDate(2024, 4, 1), QTime(0, 0)), QStringLiteral("x")}});
        QVERIFY(f.engine.prepare());
        QCOMPARE(pageTexts(f.engine.prepared()).at(0),
                 QStringList({"1.234,50", "1.234,50", "marzo 2024", "x", "", "0,00", "abril 2024", ""}));
        // Only the negative value is highlighted (red is 255 in Delphi's colour order).
        f.data.setData({QStringLiteral("V"), QStringLiteral("D"), QStringLiteral("G")}, {{-1.0, QVariant(), QString()}, {2.0, QVariant(), QString()}});
        QVERIFY(f.engine.prepare());
        const PreparedReport &prepared = f.engine.prepared();
        QCOMPARE(prepared.style(prepared.item(prepared.page(0), 0).style).textColor, QColor(Qt::red));
        QCOMPARE(prepared.style(prepared.item(prepared.page(0), 4).style).textColor, QColor(Qt::black));
        // The highlight element of newer files: the fill of the value above 1.
        QVERIFY(!prepared.style(prepared.item(prepared.page(0), 1).style).fillColor.isValid());
        // B's highlight is given as a child element. Only row 2's value, 2 > 1, gets the fill.
        // 65280 is 0xFF00, full green.
        QCOMPARE(prepared.style(prepared.item(prepared.page(0), 5).style).fillColor, QColor(Qt::green));
    }

    void scriptThatNeverEndsIsStopped()
    {
        const QString xml = report(band("TfrxReportTitle", "RT", 0, 20, memo("M1", "t")),
                                   QStringLiteral("ScriptText.Text=\"begin&#10;  while True do ;&#10;end.\""));
        Fixture f(xml);
        // Caps the script at 100000 instructions, so the endless loop throws instead of hanging
        // the layout.
        f.engine.setInstructionBudget(100000);
        QVERIFY_THROWS_EXCEPTION(ReportError, f.engine.prepare());
        // A failed layout keeps no pages.
        QCOMPARE(f.engine.prepared().pageCount(), 0);
    }

    // While the pages are made the thread's events run; what they do cannot pull the template or
    // the pages from under the layout, and a stop ends it at the next band.
    void engineRefusesReentryAndStops()
    {
        // 200 rows of 30 pixels on an A4 page of about 1123 pixels fill more than three pages.
        Fixture f(report(band("TfrxMasterData", "MasterData1", 0, 30, memo("M", "R[<frxDBDataset1.\"N\">]"), "DataSetName=\"frxDBDataset1\"")),
                  {QStringLiteral("N")}, numberedRows(200));
        const TemplateNode other = readTemplate(report(QString()).toUtf8(), QStringLiteral("other.fr3"));
        int refused = 0;
        const auto connection = connect(&f.engine, &ReportEngine::pageReady, this, [&](int page) {
            QVERIFY(f.engine.isPreparing());
            // Clearing, loading another template and starting a new layout while one runs must
            // each throw ReportError. On the first page all three do.
            for (const std::function<void()> &reentry : std::initializer_list<std::function<void()>>{
                     [&] { f.engine.clear(); }, [&] { f.engine.loadTemplate(other, QStringLiteral("other.fr3")); },
                     [&] { f.engine.prepare(); }}) {
                try {
                    reentry();
                } catch (const ReportError &) {
                    ++refused;
                }
            }
            if (page == 0)
                QCOMPARE(refused, 3);
        });
        QVERIFY(f.engine.prepare());
        QVERIFY(!f.engine.isPreparing());
        // The file name and the 200 texts show that the refused calls changed nothing.
        QCOMPARE(f.engine.fileName(), QStringLiteral("test.fr3"));
        QCOMPARE(f.engine.prepared().allTexts().size(), 200);
        const int pages = f.engine.prepared().pageCount();
        QVERIFY(pages > 3);
        disconnect(connection);

        // Stopped when the first page is done: the row that began the next page is its only one.
        connect(&f.engine, &ReportEngine::pageReady, &f.engine, &ReportEngine::stop);
        QVERIFY(!f.engine.prepare());
        // The first page and the page begun by the row that did not fit are kept. That row is page
        // 1's only item.
        QCOMPARE(f.engine.prepared().pageCount(), 2);
        QCOMPARE(f.engine.prepared().page(1).itemCount(), 1);
    }

    // The person's answer in a dialog page reaches the template's query as a bound parameter; a
    // cancelled dialog stops the report.
    void dialogAnswersReachTheQuery()
    {
        parvela::testing::ScratchDatabase scratch(parvela::testing::backEnds().first(), QStringLiteral("dialog"));
        scratch.database().execute(QStringLiteral("CREATE TABLE P (Nombre VARCHAR(20), Importe DOUBLE)"));
        // 'O''Brien' stores O'Brien. The third name is the literal text x' OR '1'='1.
        scratch.database().execute(QStringLiteral("INSERT INTO P VALUES ('O''Brien', 5), ('Otro', 7), ('x'' OR ''1''=''1', 9)"));
        // The parameter list is XML itself, so it is escaped to fit inside the Parameters
        // attribute.
        const QString parameters = QStringLiteral("<parameters><item Name=\"N\" Expression=\"Edit1.Text\"/></parameters>").toHtmlEscaped();
        const QString xml = QStringLiteral(
            "<TfrxReport><TfrxDialogPage Name=\"DialogPage1\" Caption=\"Filtro\" Width=\"300\" Height=\"120\">"
            "<TfrxEditControl Name=\"Edit1\" Left=\"10\" Top=\"10\" Width=\"200\" Height=\"21\" Text=\"nadie\"/>"
            "<TfrxButtonControl Name=\"Button1\" Left=\"10\" Top=\"50\" Width=\"75\" Height=\"25\" Caption=\"OK\" ModalResult=\"1\"/>"
            "</TfrxDialogPage><TfrxDataPage Name=\"Data\"><TfrxADOQuery Name=\"Q1\" UserName=\"Q\" "
            "SQL.Text=\"SELECT Nombre, Importe FROM P WHERE Nombre = :N\" Parameters=\"%1\"/></TfrxDataPage>"
            "<TfrxReportPage Name=\"Page1\">%2</TfrxReportPage></TfrxReport>")
                                .arg(parameters, band("TfrxMasterData", "MasterData1", 10, 20, memo("M1", "[Edit1.Text]: [<Q.\"Importe\">]"),
                                                      "DataSetName=\"Q\""));
        ReportEngine engine;
        engine.loadTemplate(readTemplate(xml.toUtf8(), QStringLiteral("dialog.fr3")), QStringLiteral("dialog.fr3"));
        engine.setDefaultConnection([&] { return &scratch.database(); });
        QVERIFY(engine.hasDialogPage());
        QString answer = QStringLiteral("O'Brien");
        // objectOf gives the object behind a control. Setting Edit1's text stands in for typing.
        // Returning false is a cancel.
        engine.setDialogRunner([&](const TemplateNode &page, const auto &objectOf) {
            for (const TemplateNode &control : page.children)
                if (control.attr(QStringLiteral("Name")) == QLatin1String("Edit1"))
                    objectOf(control)->text = answer;
            return !answer.isEmpty();
        });
        QVERIFY(engine.prepare());
        QCOMPARE(pageTexts(engine.prepared()), QList<QStringList>({{"O'Brien: 5"}}));
        answer = QStringLiteral("x' OR '1'='1");
        QVERIFY(engine.prepare());
        // The quote-laden answer matches only its own row, 9, so it reaches the query as a
        // compared value rather than as SQL text.
        QCOMPARE(pageTexts(engine.prepared()), QList<QStringList>({{"x' OR '1'='1: 9"}}));
        answer.clear();  // the person cancels
        QVERIFY(!engine.prepare());
        QCOMPARE(engine.prepared().pageCount(), 0);
    }

    // A date control of a dialog page takes a date typed in the short date form; one that is not a
    // date keeps the dialog open.
    void dialogDateIsTypedAsAnyDate()
    {
        const TemplateNode page = readTemplate(
            "<TfrxDialogPage Name=\"D\" Width=\"300\" Height=\"120\">"
            "<TfrxDateEditControl Name=\"Desde\" Left=\"10\" Top=\"10\" Width=\"120\" Height=\"21\"/>"
            "<TfrxButtonControl Name=\"B\" Left=\"10\" Top=\"50\" Width=\"75\" Height=\"25\" Caption=\"OK\" ModalResult=\"1\"/>"
            "</TfrxDialogPage>", QStringLiteral("d.fr3"));
        QObject owner;
        // Each control's object has owner as parent and goes with it.
        std::map<const TemplateNode *, ReportItemObject *> objects;
        for (const TemplateNode &control : page.children)
            objects[&control] = new ReportItemObject(control, &owner);
        ReportItemObject *date = objects[&page.children.at(0)];
        // Captures the current default before it is changed, so it can be restored right after the
        // dialog and before any check can end the test.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));  // as the program sets it on a C system
        QStringList told;
        // The hook adds each refusal message to told.
        const auto teller = parvela::ui::DateField::refusalHook().replaceFor(
            [&](parvela::ui::DateField *, const QString &message) { told << message; });
        bool stayedOpen = false;
        // Runs once the modal dialog's event loop has started, so the active modal widget is the
        // dialog page.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *field = dialog->findChild<parvela::ui::DateField *>();
            auto *ok = dialog->findChild<QPushButton *>();
            field->setFocus();
            // There is no 31 February, so the click must leave the dialog open with one refusal.
            QTest::keyClicks(field, QStringLiteral("31/2/26"));
            ok->click();
            stayedOpen = dialog->isVisible();
            QTest::keyClick(field, Qt::Key_Escape);  // back to the date it had
            // Day, month and year in the Spanish short form: 1 March 2026.
            QTest::keyClicks(field, QStringLiteral("1/3/26"));
            ok->click();
            // If the date was still refused, the dialog is rejected from the queue so the modal
            // loop ends rather than waiting for a person.
            if (dialog->isVisible())
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        const bool accepted = showDialogPage(page, [&](const TemplateNode &control) { return objects[&control]; });
        QLocale::setDefault(previous);
        QVERIFY(accepted);
        QVERIFY(stayedOpen);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.front().contains(QStringLiteral("«Desde»")), qPrintable(told.front()));
        // The control keeps its date as days counted from 30 December 1899.
        QCOMPARE(QDate(1899, 12, 30).addDays(qint64(date->date)), QDate(2026, 3, 1));
    }

    // A picture stored as a Delphi picture stream, a child band after its parent, and an object
    // of a class the engine does not know, drawn as a framed placeholder.
    void picturesChildBandsAndUnknownObjects()
    {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        image.save(&buffer, "PNG");
        // The class name comes before the PNG bytes, and the whole is written as hex for PropData.
        const QString stream = QString::fromLatin1((QByteArray("\x09TPngImage") + png).toHex());
        const QString xml = report(band("TfrxReportTitle", "RT", 0, 40,
                                        QStringLiteral("<TfrxPictureView Name=\"P1\" Left=\"10\" Top=\"0\" Width=\"80\" Height=\"40\" "
                                                       "Picture.PropData=\"%1\"/>").arg(stream)
                                            + QStringLiteral("<TfrxGaugeView Name=\"G1\" Left=\"100\" Width=\"50\" Height=\"20\"/>"),
                                        "Child=\"Child1\"")
                                   + band("TfrxChild", "Child1", 60, 20, memo("M1", "after the title")));
        Fixture f(xml);
        QVERIFY(f.engine.prepare());
        const PreparedReport &prepared = f.engine.prepared();
        const auto items = prepared.items(prepared.page(0));
        QCOMPARE(items.size(), size_t(3));
        QCOMPARE(items[0].kind, DisplayItem::Picture);
        // For a picture, textStart holds the index of its image in the report.
        QCOMPARE(prepared.picture(int(items[0].textStart)).size(), QSize(8, 4));
        // The unknown class is drawn with its class name as text.
        QCOMPARE(prepared.text(prepared.page(0), items[1]), QStringLiteral("TfrxGaugeView"));
        QCOMPARE(items[1].frame, quint8(15));
        QCOMPARE(prepared.text(prepared.page(0), items[2]), QStringLiteral("after the title"));
        // The title starts at 0 and is 40 high. The child's own Top of 60 is ignored, and it
        // follows its parent straight below.
        QCOMPARE(items[2].y, 40.0f);  // straight below its parent
    }

    // A detail band whose query takes the master row's key prints that row's details only.
    void masterDetailThroughQueryParameters_data() { parvela::testing::addBackEndRows(); }
    // One run per back end, the one currentBackEnd gives.
    void masterDetailThroughQueryParameters()
    {
        parvela::testing::ScratchDatabase scratch(parvela::testing::currentBackEnd(), QStringLiteral("detail"));
        scratch.database().execute(QStringLiteral("CREATE TABLE L (K VARCHAR(5), Linea VARCHAR(20))"));
        scratch.database().execute(QStringLiteral("INSERT INTO L VALUES ('A', 'a1'), ('B', 'b1'), ('A', 'a2')"));
        const QString parameters = QStringLiteral("<parameters><item Name=\"K\" Expression=\"&lt;frxDBDataset1.&quot;K&quot;&gt;\"/></parameters>").toHtmlEscaped();
        const QString xml = QStringLiteral("<TfrxReport><TfrxDataPage Name=\"Data\"><TfrxADOQuery Name=\"Q1\" UserName=\"Lineas\" "
                                           "SQL.Text=\"SELECT Linea FROM L WHERE K = :K ORDER BY Linea\" Parameters=\"%1\"/></TfrxDataPage>"
                                           "<TfrxReportPage Name=\"Page1\">%2</TfrxReportPage></TfrxReport>")
                                .arg(parameters, band("TfrxMasterData", "MasterData1", 10, 20, memo("M1", "[<frxDBDataset1.\"K\">]"),
                                                      "DataSetName=\"frxDBDataset1\"")
                                                     + band("TfrxDetailData", "DetailData1", 40, 20, memo("M2", "- [<Lineas.\"Linea\">]"),
                                                            "DataSetName=\"Lineas\""));
        // C has no lines in L, so it prints alone. ORDER BY puts a1 before a2.
        Fixture f(xml, {QStringLiteral("K")}, {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}});
        f.engine.setDefaultConnection([&] { return &scratch.database(); });
        QVERIFY(f.engine.prepare());
        QCOMPARE(pageTexts(f.engine.prepared()).at(0), QStringList({"A", "- a1", "- a2", "B", "- b1", "C"}));
    }

    // A query that fails is a failure of the report, told with the database's reason, whether it
    // fails before its first row or after rows were sent (MariaDB: a subquery that finds two rows
    // at the 502nd row).
    void failingQueryFailsTheReport_data()
    {
        QTest::addColumn<QString>("backEnd");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("reason");
        // An unknown column fails before the first row on every back end. Its reason names the
        // column, "Nada".
        for (const parvela::testing::BackEnd &backEnd : parvela::testing::backEnds())
            QTest::newRow(qPrintable(backEnd.name + QStringLiteral(", unknown column")))
                << backEnd.name << QStringLiteral("SELECT Nada AS V FROM N") << QStringLiteral("Nada");
        // Values below 600 come back as rows before json('{') fails, so rows have already been
        // delivered when the error comes.
        QTest::newRow("sqlite, after the first rows")
            << parvela::testing::backEnds().first().name
            << QStringLiteral("SELECT CASE WHEN V < 600 THEN V ELSE json('{') END AS V FROM N ORDER BY V")
            << QStringLiteral("malformed JSON");
        // Only when a second back end exists. Until a.V − 500 reaches two values of b.V the
        // subquery yields at most one row. Then it fails with a message about more than 1 row.
        if (parvela::testing::backEnds().size() > 1)
            QTest::newRow("mariadb, after the first rows")
                << parvela::testing::backEnds().last().name
                << QStringLiteral("SELECT (SELECT b.V FROM N b WHERE b.V <= a.V - 500) AS V FROM N a ORDER BY a.V")
                << QStringLiteral("1 row");
    }
    void failingQueryFailsTheReport()
    {
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        parvela::testing::ScratchDatabase scratch(parvela::testing::currentBackEnd(), QStringLiteral("failing"));
        // Fills table N, whose column V all the queries above read.
        parvela::testing::createNumberTable(scratch.database(), 1000);
        ReportEngine engine;
        loadQueryReport(engine, scratch.database(), sql);
        try {
            engine.prepare();
            QFAIL("the report was made");
        } catch (const ReportError &error) {
            // The message must name both the template file and the database's reason.
            QVERIFY2(error.message().contains(QStringLiteral("query.fr3")) && error.message().contains(reason), qPrintable(error.message()));
        }
        QCOMPARE(engine.prepared().pageCount(), 0);
    }

    void badExpressionNamesTheFile()
    {
        // "[1 +]" is an expression that ends before its second operand.
        Fixture f(report(band("TfrxReportTitle", "RT", 0, 20, memo("M1", "[1 +]"))));
        try {
            f.engine.prepare();
            QFAIL("a bad expression was accepted");
        } catch (const ReportError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("test.fr3")), qPrintable(error.message()));
        }
    }
};

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
