// The report window: templates from files and from INFORMES, the ribbon's pages, zoom and find,
// every export kind, and the models panel (its tree, the 500 ms preview, Predeterminar, Copiar,
// Eliminar) on files and on both back ends.
#include "core/MessageDialogs.h"
#include "platform/report/ReportEngine.h"
#include "platform/ui/PagePreview.h"
#include "reports/FormPreview.h"
#include "reports/ReportDesigner.h"
#include "reports/ReportScriptEditor.h"
#include "reports/PropertyEditors.h"
#include <QPlainTextEdit>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <cmath>
#include "platform/report/TemplateXml.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"
#include "support/NumberTable.h"
#include "support/SigningFixtures.h"
#include "core/SettingsRow.h"
#include "ReportFixtures.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace parvela;

class TestFormPreview : public QObject {
    Q_OBJECT
private slots:
    void pagesStatusZoomAndFind();
    void missingTemplateIsSaid();
    void templateFromTheTable_data() { testing::addBackEndRows(); }
    void templateFromTheTable();
    void exportKinds_data();
    void exportKinds();
    void pdfRequestWritesTheFileOnly();
    void sendWithoutMailSaysSo();
    void printingWithoutAPrinterSaysSo();
    void pdfExportsOfSignedReportsAreSigned();
    void modelPreviewWaitsForTheLastChoice();
    void escapeWhilePreparingClosesAtOnce();
    void pagesJoinThePreviewWhileTheyAreMade();
    void escapeWhileTheDatabaseReads_data();
    void escapeWhileTheDatabaseReads();
    void exportWaitsForEveryPage();
    void modelChosenWhilePreparingReplacesIt();
    void dialogPageComesBeforeTheWindow();
    void modelsPanelActsOnTheSelectedModel();
    void tableModelsPanel_data() { testing::addBackEndRows(); }
    void tableModelsPanel();
    void designerEditsUndoesAndSaves_data() { testing::addBackEndRows(); }
    void designerEditsUndoesAndSaves();
    void scriptCompileErrorAtItsLine();
    void propertyEditorsByKind();
    void dragOnTheCanvasMovesOnTheGrid();
};

namespace {

// A report of three pages, one per row, each with "Fila n" and a title naming the template.
QByteArray templateText(const QByteArray &title)
{
    // Each of the three rows starts a new page under a header holding the title. The title is
    // therefore the first text of every page, and the report has three pages.
    return "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxPageHeader Name=\"H\" Height=\"30\"><TfrxMemoView Name=\"T\" "
           "Width=\"300\" Height=\"24\" Text=\"" + title + "\"/></TfrxPageHeader><TfrxMasterData Name=\"MD\" Height=\"40\" "
           "RowCount=\"3\" StartNewPage=\"True\"><TfrxMemoView Name=\"M\" Width=\"300\" Height=\"30\" "
           "Text=\"Fila [Line#]\"/></TfrxMasterData></TfrxReportPage></TfrxReport>";
}

// A report of some hundred pages, long enough to take more than one slice of the window's time.
QByteArray longTemplateText(const QByteArray &extraPage = {})
{
    // The optional extra page goes before the report page; the dialog test passes one there.
    return "<TfrxReport>" + extraPage + "<TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"MD\" Height=\"20\" RowCount=\"20000\">"
           "<TfrxMemoView Name=\"M\" Width=\"300\" Height=\"18\" Text=\"Fila [Line#] de [FormatFloat('#,##0.00', Line# * 1.5)]\"/>"
           "</TfrxMasterData></TfrxReportPage></TfrxReport>";
}

int fullPageCount(const QString &templatePath)
{
    report::ReportEngine engine;
    engine.loadFromFile(templatePath);
    engine.setDialogRunner([](const auto &, const auto &) { return true; });
    // Every dialog is accepted so the full count is taken; -1 means preparation failed.
    return engine.prepare() ? engine.prepared().pageCount() : -1;
}

// A window on the folder that calls back when its first page is made.
std::unique_ptr<TFormPreview> windowOnFirstPage(const QString &dataDir, const std::function<void(TFormPreview &)> &firstPage)
{
    auto window = std::make_unique<TFormPreview>(nullptr, QString(), dataDir, nullptr, nullptr);
    window->setModalRun(false);
    TFormPreview *shown = window.get();
    // Only page 0 calls back. Using the window as the connection's context drops the connection
    // when the window is destroyed.
    QObject::connect(&window->engine(), &report::ReportEngine::pageReady, shown, [shown, firstPage](int page) {
        if (page == 0)
            firstPage(*shown);
    });
    return window;
}

struct Folder {
    // Every Folder starts with INFORMES/10.fr3 titled Activo, the report the tests open under key
    // 10.
    Folder() { QVERIFY(testing::writeFile(path(QStringLiteral("INFORMES/10.fr3")), templateText("Activo"))); }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// A window on the folder (and database) that shows its report without waiting for the person.
std::unique_ptr<TFormPreview> shownWindow(const QString &dataDir, const QString &templatePath, db::Database *database = nullptr)
{
    auto window = std::make_unique<TFormPreview>(nullptr, QString(), dataDir, nullptr, database);
    // The window is not run modally, so ExecuteReport returns with the window shown and the test
    // can go on.
    window->setModalRun(false);
    window->ExecuteReport(templatePath, false, QString(), QString(), true, {}, false);
    return window;
}

void trigger(TFormPreview &window, const char *name)
{
    // The action is found by object name and used unchecked, so the name must exist in the window.
    window.findChild<QAction *>(QString::fromLatin1(name))->trigger();
}

QString shownTitle(const TFormPreview &window)
{
    // The header memo comes first, so text 0 is the title of the template shown.
    return window.engine().prepared().allTexts().value(0);
}

} // namespace

void TestFormPreview::pagesStatusZoomAndFind()
{
    Folder folder;
    auto window = shownWindow(folder.dir.path(), folder.path(QStringLiteral("INFORMES/10.fr3")));
    QCOMPARE(window->reportKey(), QStringLiteral("10"));
    // Three rows, each on its own page, give three pages.
    QCOMPARE(window->pageStatus(), QStringLiteral("Página 1 de 3"));
    trigger(*window, "ActionSiguiente");
    QCOMPARE(window->pageStatus(), QStringLiteral("Página 2 de 3"));
    trigger(*window, "ActionUltima");
    // Next on the last page leaves it there.
    trigger(*window, "ActionSiguiente");
    QCOMPARE(window->pageStatus(), QStringLiteral("Página 3 de 3"));
    trigger(*window, "ActionZoom100");
    trigger(*window, "ActionAmpliar");
    // One step in from 100% gives 110%.
    QCOMPARE(window->preview()->zoom(), 110);

    trigger(*window, "ActionPrimera");
    // The search ignores case: "fila 2" finds "Fila 2" and moves to the second page.
    QVERIFY(window->find(QStringLiteral("fila 2")));
    QCOMPARE(window->pageStatus(), QStringLiteral("Página 2 de 3"));
    QVERIFY(!window->highlight().isEmpty());
    QVERIFY(!window->find(QStringLiteral("no está")));
    // A failed search clears the previous highlight.
    QVERIFY(window->highlight().isEmpty());
}

void TestFormPreview::missingTemplateIsSaid()
{
    QTemporaryDir dir;
    QString said;
    // For as long as answers lives, the message box is replaced by a lambda that records its text
    // and answers Ok.
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        said = box.text();
        return int(QMessageBox::Ok);
    });
    // The folder is empty, so INFORMES/30.fr3 does not exist.
    auto window = shownWindow(dir.path(), dir.filePath(QStringLiteral("INFORMES/30.fr3")));
    QCOMPARE(said, QStringLiteral("No existe el informe seleccionado."));
    QVERIFY(!window->isVisible());
}

void TestFormPreview::templateFromTheTable()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("formpreview"));
    db::Database &database = scratch.database();
    testing::createReportTable(database);
    // The name holds an apostrophe, so the lookup must pass it intact to the query.
    testing::addReportRow(database, QStringLiteral("O'Neil.fr3"), QString(), templateText("De la tabla"));
    QString said;
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        said = box.text();
        return int(QMessageBox::Ok);
    });
    // The path's folder does not matter and the file need not exist.
    auto window = shownWindow(scratch.folder(), QStringLiteral("C:\\otro\\O'Neil.fr3"), &database);
    // No message was shown, which means the row was found.
    QCOMPARE(said, QString());
    QCOMPARE(shownTitle(*window), QStringLiteral("De la tabla"));
    // There is no row for 31.fr3, so the message must appear.
    shownWindow(scratch.folder(), QStringLiteral("/x/31.fr3"), &database);
    QCOMPARE(said, QStringLiteral("No existe el informe seleccionado."));
}

void TestFormPreview::exportKinds_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("start");
    // Pictures are one file per page.
    QTest::newRow("PDF") << 1 << "pdf" << QByteArray("%PDF");
    QTest::newRow("JPG") << 2 << "jpg" << QByteArray("\xFF\xD8");
    QTest::newRow("BMP") << 3 << "bmp" << QByteArray("BM");
    QTest::newRow("HTML") << 4 << "htm" << QByteArray("<");
    QTest::newRow("CSV") << 5 << "csv" << QByteArray("Activo");
    QTest::newRow("Excel") << 6 << "xlsx" << QByteArray("PK");
    QTest::newRow("TXT") << 7 << "txt" << QByteArray("Activo");
    QTest::newRow("XML") << 8 << "xml" << QByteArray("<?xml");
}

void TestFormPreview::exportKinds()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, start);
    Folder folder;
    auto window = shownWindow(folder.dir.path(), folder.path(QStringLiteral("INFORMES/10.fr3")));
    // Through the drop-down: the format is the item's, the file the one the person names.
    const QString file = folder.path(QStringLiteral("salida"));
    QStringList offered;
    window->setFileAsker([&](QWidget *, const QString &, const QString &, const QStringList &filters, int &) {
        offered = filters;
        return file;
    });
    QMenu *menu = window->findChild<QAction *>(QStringLiteral("ActionExportar"))->menu();
    // Format n is the menu's nth action.
    menu->actions().at(format - 1)->trigger();
    // Only the filter of the chosen kind is offered.
    QCOMPARE(offered.size(), 1);
    QVERIFY(offered.constFirst().contains(QLatin1String("*.") + suffix));
    const bool picture = format == 2 || format == 3;
    // Pictures carry the page number after the name, for example salida_1.jpg for the first page.
    const QByteArray written = testing::readFile(file + (picture ? QStringLiteral("_1.") : QStringLiteral(".")) + suffix);
    QVERIFY2(written.startsWith(start), written.left(40).constData());
}

void TestFormPreview::pdfRequestWritesTheFileOnly()
{
    Folder folder;
    const QString out = folder.path(QStringLiteral("10.pdf"));
    TFormPreview window(nullptr, QString(), folder.dir.path(), nullptr, nullptr);
    // With the second argument true and a PDF target, the report is written to the file.
    window.ExecuteReport(folder.path(QStringLiteral("INFORMES/10.fr3")), true, out, QStringLiteral("PDF"), true, {}, false);
    QVERIFY(testing::readFile(out).startsWith("%PDF"));
    QVERIFY(!window.isVisible());
    // No report key is kept for a run that only writes a file.
    QCOMPARE(window.reportKey(), QString());
}

void TestFormPreview::sendWithoutMailSaysSo()
{
    Folder folder;
    auto window = shownWindow(folder.dir.path(), folder.path(QStringLiteral("INFORMES/10.fr3")));
    window->setSendVisible(true);
    QString said;
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        said = box.text();
        return int(QMessageBox::Ok);
    });
    trigger(*window, "ActionSend");
    // Send first writes the report as a PDF named after its key, then says that mail is
    // unavailable.
    QVERIFY(testing::readFile(folder.path(QStringLiteral("10.pdf"))).startsWith("%PDF"));
    QCOMPARE(said, QStringLiteral("El envío de correo aún no está disponible en esta versión."));
}

void TestFormPreview::printingWithoutAPrinterSaysSo()
{
    // The test runs only where no printer exists; elsewhere the action would really print.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer");
    Folder folder;
    auto window = shownWindow(folder.dir.path(), folder.path(QStringLiteral("INFORMES/10.fr3")));
    QString said;
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        said = box.text();
        return int(QMessageBox::Ok);
    });
    trigger(*window, "ActionImprimir");
    QCOMPARE(said, QStringLiteral("No se puede imprimir el informe."));
}

void TestFormPreview::pdfExportsOfSignedReportsAreSigned()
{
    const testing::TestCertificates certificates;
    QVERIFY2(certificates.isValid(), qPrintable(certificates.error()));
    testing::ScratchDatabase scratch({QStringLiteral("sqlite"), db::Engine::Sqlite}, QStringLiteral("formpreviewsigning"));
    testing::loadCompanySchema(scratch.database());
    SettingsRow settings;
    settings.open(scratch.database());
    settings.edit();
    // The certificate and its password are saved in the settings row that each window is given.
    settings.setValue(QStringLiteral("FirmaCertificado"), certificates.pkcs12());
    settings.setValue(QStringLiteral("FirmaCertificadoPassword"), testing::TestCertificates::password());
    settings.post();
    // The same template is stored under two keys; only key 2's PDF is expected to carry a valid
    // signature.
    for (const QString &key : {QStringLiteral("2"), QStringLiteral("20")}) {
        const QString path = scratch.folder() + QStringLiteral("/INFORMES/%1.fr3").arg(key);
        QVERIFY(testing::writeFile(path, templateText("Firmado")));
        TFormPreview window(nullptr, QString(), scratch.folder(), &settings, nullptr);
        window.setModalRun(false);
        window.ExecuteReport(path, false, QString(), QString(), true, {}, false);
        const QString pdf = scratch.folder() + QStringLiteral("/%1.pdf").arg(key);
        // Format 1 is PDF, as on the export menu.
        QVERIFY(window.exportTo(1, pdf));
        const QString report = testing::pdfsigReport(pdf);
        QCOMPARE(report.contains(QLatin1String("Signature is Valid.")), key == QLatin1String("2"));
        if (key == QLatin1String("2"))
            QVERIFY2(report.contains(QLatin1String("Total document signed")), qPrintable(report));
    }
}

namespace {

struct ModelFolderFixture : Folder {
    ModelFolderFixture()
    {
        // Models for key 10 are named key.name.fr3 under a language folder. The default subfolder
        // holds the language's default, and English has a single model.
        write(QStringLiteral("Informes/Modelos/Español/10.Resumen.fr3"), "Resumen");
        write(QStringLiteral("Informes/Modelos/Español/10.Detalle.fr3"), "Detalle");
        write(QStringLiteral("Informes/Modelos/Español/default/10.fr3"), "Por defecto");
        write(QStringLiteral("Informes/Modelos/English/10.Summary.fr3"), "Summary");
    }
    // Each file's title is its model name, so shownTitle tells which model was previewed.
    void write(const QString &name, const QByteArray &title) { QVERIFY(testing::writeFile(path(name), templateText(title))); }
};

QTreeWidgetItem *node(QTreeWidget *tree, const QString &language, const QString &model = QString())
{
    // For a language the language text is searched, for a model the model text, at any depth.
    const QList<QTreeWidgetItem *> found = tree->findItems(model.isEmpty() ? language : model, Qt::MatchExactly | Qt::MatchRecursive);
    for (QTreeWidgetItem *item : found)
        if (model.isEmpty() ? !item->parent() : item->parent() && item->parent()->text(0) == language)
            return item;
    return nullptr;
}

} // namespace

void TestFormPreview::modelPreviewWaitsForTheLastChoice()
{
    ModelFolderFixture folder;
    auto window = shownWindow(folder.dir.path(), folder.path(QStringLiteral("INFORMES/10.fr3")));
    window->setModelsPanelOpen(true);
    QTreeWidget *tree = window->modelTree();
    // The top level holds the two language folders.
    QCOMPARE(tree->topLevelItemCount(), 2);
    tree->setCurrentItem(node(tree, QStringLiteral("Español"), QStringLiteral("Resumen")));
    // Two choices in a row leave the timer running; only the last one is previewed when it fires.
    tree->setCurrentItem(node(tree, QStringLiteral("Español"), QStringLiteral("Detalle")));
    QVERIFY(window->modelTimer()->isActive());
    QCOMPARE(window->modelTimer()->interval(), 500);
    QCOMPARE(shownTitle(*window), QStringLiteral("Activo"));  // nothing previewed yet
    // Waits up to 2 s for the 500 ms timer to fire and the preview to run.
    QVERIFY(QTest::qWaitFor([&] { return !window->modelTimer()->isActive(); }, 2000));
    QCOMPARE(shownTitle(*window), QStringLiteral("Detalle"));
}

// The person's Esc reaches the window while the pages are made: it closes, and no more are made.
void TestFormPreview::escapeWhilePreparingClosesAtOnce()
{
    Folder folder;
    const QString path = folder.path(QStringLiteral("INFORMES/10.fr3"));
    // The long template keeps preparation going when the posted Esc is handled.
    QVERIFY(testing::writeFile(path, longTemplateText()));
    auto window = windowOnFirstPage(folder.dir.path(), [](TFormPreview &shown) {
        // Esc is posted, not sent, so it is handled when the event loop turns during preparation.
        QCoreApplication::postEvent(&shown, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    window->ExecuteReport(path, false, QString(), QString(), true, {}, false);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->engine().isPreparing());
    // Fewer than half of the full count were made, so preparation stopped early instead of running
    // to its end.
    QVERIFY2(window->engine().prepared().pageCount() < fullPageCount(path) / 2,
             qPrintable(QString::number(window->engine().prepared().pageCount())));
}

// The pages made join the preview while the report is prepared, not only at its end; finding
// reaches a page made since the preview last grew, and shows it.
void TestFormPreview::pagesJoinThePreviewWhileTheyAreMade()
{
    Folder folder;
    const QString path = folder.path(QStringLiteral("INFORMES/10.fr3"));
    // A million rows keep preparation going while the checks in the handler run.
    QVERIFY(testing::writeFile(path, longTemplateText().replace("RowCount=\"20000\"", "RowCount=\"1000000\"")));
    auto window = std::make_unique<TFormPreview>(nullptr, QString(), folder.dir.path(), nullptr, nullptr);
    window->setModalRun(false);
    TFormPreview &shown = *window;
    int foundOnPage = -1;
    QString statusAtFind;
    int previewGrewTo = 0;
    connect(&shown.engine(), &report::ReportEngine::pageReady, &shown, [&](int page) {
        const report::PreparedReport &made = shown.engine().prepared();
        if (page == 1) {
            // When page 1 is ready, the preview still holds only page 0.
            QCOMPARE(shown.preview()->pageCount(), 1);  // the second page has not joined yet
            // Searches for the first item of page 1, which is not yet in the preview; a hit must
            // add that page and move to it.
            if (shown.find(made.text(made.page(1), made.item(made.page(1), 0)))) {
                foundOnPage = shown.preview()->currentPage();
                statusAtFind = shown.pageStatus();
            }
        } else if (page > 1 && shown.preview()->pageCount() > 2 && previewGrewTo == 0) {
            previewGrewTo = shown.preview()->pageCount();
            QCoreApplication::postEvent(&shown, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    window->ExecuteReport(path, false, QString(), QString(), true, {}, false);
    // Index 1 is the second page, whose status then reads "Página 2 de 2".
    QCOMPARE(foundOnPage, 1);
    QCOMPARE(statusAtFind, QStringLiteral("Página 2 de 2"));
    // A count above 2, recorded before Esc ended the run, proves the preview grew while pages were
    // still being made.
    QVERIFY2(previewGrewTo > 2, "the preview grew only when the pages were all made");
    QVERIFY(!shown.isVisible());
}

// Esc while a template's query is read, before its first row (while the database counts, groups
// or sorts) or while its rows arrive: the window's events go on meanwhile, it closes at once and
// the preparation ends; the statement is ended (it would run for minutes; on MariaDB none is left
// on the server), and the program's connection goes on serving.
void TestFormPreview::escapeWhileTheDatabaseReads_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QString>("sql");
    const struct {
        const char *name;
        QString sql;
    } cases[] = {
        {"counted before the first row", QStringLiteral("SELECT COUNT(*) AS V FROM N a, N b, N c")},
        {"grouped and sorted before the first row",
         QStringLiteral("SELECT a.V % 7 AS V, COUNT(*) AS C FROM N a, N b, N c GROUP BY a.V % 7 ORDER BY C")},
        {"while the rows arrive", QStringLiteral("SELECT a.V FROM N a, N b, N c")},
    };
    for (const testing::BackEnd &backEnd : testing::backEnds()) {
        for (const auto &read : cases)
            QTest::addRow("%s, %s", qPrintable(backEnd.name), read.name) << backEnd.name << read.sql;
    }
}
void TestFormPreview::escapeWhileTheDatabaseReads()
{
    QFETCH(QString, sql);
    const testing::BackEnd backEnd = testing::currentBackEnd();
    testing::ScratchDatabase scratch(backEnd, QStringLiteral("escape"));
    // N holds 2000 rows. The three-way cross join therefore has 2000³, eight thousand million,
    // combinations, so every query outlasts the test.
    testing::createNumberTable(scratch.database(), 2000);
    Folder folder;
    const QString path = folder.path(QStringLiteral("INFORMES/10.fr3"));
    QVERIFY(testing::writeFile(path, "<TfrxReport><TfrxDataPage Name=\"Data\"><TfrxADOQuery Name=\"Q1\" UserName=\"Q\" SQL.Text=\""
                                         + sql.toUtf8() + "\"/></TfrxDataPage><TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"MD\" "
                                         "Height=\"20\" DataSetName=\"Q\"><TfrxMemoView Name=\"M\" Width=\"300\" Height=\"18\" "
                                         "Text=\"[&lt;Q.&quot;V&quot;&gt;]\"/></TfrxMasterData></TfrxReportPage></TfrxReport>"));
    testing::ReportContext context(&scratch.database(), folder.dir.path());
    InstallApplicationContext(&context);
    // The guard uninstalls the context even if a check fails, because the context is a local.
    const auto uninstall = qScopeGuard([] { InstallApplicationContext(nullptr); });
    TFormPreview window(nullptr, QString(), folder.dir.path(), nullptr, &scratch.database());
    window.setModalRun(false);
    QTimer ticking;
    int ticks = 0;
    connect(&ticking, &QTimer::timeout, &window, [&] { ++ticks; });
    // A 20 ms timer counts turns of the event loop while the query runs.
    ticking.start(20);
    QElapsedTimer sinceEscape;
    qint64 closedMs = -1;
    int ticksBeforeEscape = 0;
    // After 300 ms Esc is posted. The ticks counted by then show whether the loop kept turning
    // while the database read.
    QTimer::singleShot(300, &window, [&] {
        sinceEscape.start();
        ticksBeforeEscape = ticks;
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    // finished records the time from Esc to the window closing.
    connect(&window, &QDialog::finished, &window, [&] { closedMs = sinceEscape.elapsed(); });
    window.ExecuteReport(path, false, QString(), QString(), true, {}, false);
    QVERIFY(sinceEscape.isValid());
    // 300 ms at 20 ms a tick gives the 14 or so seen when nothing holds the loop; at least 3 are
    // required.
    QVERIFY2(ticksBeforeEscape >= 3, qPrintable(QString::number(ticksBeforeEscape)));  // some 14 when nothing holds the loop
    QVERIFY(!window.isVisible());
    QVERIFY(!window.engine().isPreparing());
    // The window must have closed and the whole run ended within 5 s of Esc.
    QVERIFY2(closedMs >= 0 && sinceEscape.elapsed() < 5000, qPrintable(QString::number(sinceEscape.elapsed())));
    if (backEnd.engine == db::Engine::MariaDb)
        QTRY_COMPARE_WITH_TIMEOUT(testing::otherSessionsRunning(scratch.database(), QStringLiteral("%FROM N a%")), 0, 5000);
    // The same connection still answers a query afterwards.
    QCOMPARE(scratch.database().scalar(QStringLiteral("SELECT COUNT(*) FROM N")).toInt(), 2000);
}

// "Exportar" while the pages are made asks for the file once every page is there.
void TestFormPreview::exportWaitsForEveryPage()
{
    Folder folder;
    const QString path = folder.path(QStringLiteral("INFORMES/10.fr3"));
    QVERIFY(testing::writeFile(path, longTemplateText()));
    const QString csv = folder.path(QStringLiteral("out.csv"));
    auto window = windowOnFirstPage(folder.dir.path(), [](TFormPreview &shown) {
        // The zero timer triggers the export from the event loop, outside the pageReady handler,
        // while pages are still being made.
        QTimer::singleShot(0, &shown, [&shown] { trigger(shown, "ActionExportar"); });
    });
    int askedAtPages = -1;
    window->setFileAsker([&](QWidget *, const QString &, const QString &, const QStringList &filters, int &filter) {
        // Records 0 if the file is asked for during preparation; otherwise it records the number
        // of pages made.
        askedAtPages = window->engine().isPreparing() ? 0 : window->engine().prepared().pageCount();
        // Picks the filter that mentions csv by its index in the list offered.
        filter = int(filters.indexOf(filters.filter(QStringLiteral("csv")).value(0)));
        return csv;
    });
    window->ExecuteReport(path, false, QString(), QString(), true, {}, false);
    // The file must be asked for only once every page is there.
    QCOMPARE(askedAtPages, fullPageCount(path));
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The last row is 20000, and 20000 × 1.5 = 30000, written with "." for thousands and "," for
    // decimals.
    QVERIFY(written.readAll().contains("Fila 20000 de 30.000,00"));
}

// The models panel's preview fires while the shown report is being made: that one stops and the
// model is shown, with nothing read from a template that is gone.
void TestFormPreview::modelChosenWhilePreparingReplacesIt()
{
    ModelFolderFixture folder;
    const QString path = folder.path(QStringLiteral("INFORMES/10.fr3"));
    QVERIFY(testing::writeFile(path, longTemplateText()));
    auto window = windowOnFirstPage(folder.dir.path(), [](TFormPreview &shown) {
        shown.setModelsPanelOpen(true);
        shown.modelTree()->setCurrentItem(node(shown.modelTree(), QStringLiteral("Español"), QStringLiteral("Detalle")));
        // Starting the timer at 0 fires the model preview at the next turn, while the long report
        // is still being made.
        shown.modelTimer()->start(0);
    });
    window->ExecuteReport(path, false, QString(), QString(), true, {}, false);
    QVERIFY(window->isVisible());
    QCOMPARE(shownTitle(*window), QStringLiteral("Detalle"));
    // The Detalle model's three pages replaced the long report.
    QCOMPARE(window->engine().prepared().pageCount(), 3);
}

// A template with a dialog page asks before its window shows; cancelled, no window shows.
void TestFormPreview::dialogPageComesBeforeTheWindow()
{
    Folder folder;
    const QString path = folder.path(QStringLiteral("INFORMES/10.fr3"));
    // The dialog page is placed ahead of the report page.
    QVERIFY(testing::writeFile(path, longTemplateText("<TfrxDialogPage Name=\"D\" Width=\"200\" Height=\"100\"/>")));
    // The run is made once with the dialog accepted and once with it cancelled.
    for (const bool accepted : {true, false}) {
        auto window = windowOnFirstPage(folder.dir.path(), [](TFormPreview &) {});
        bool shownAtDialog = true;
        window->engine().setDialogRunner([&](const auto &, const auto &) {
            // Records whether the window was already visible when the dialog was asked.
            shownAtDialog = window->isVisible();
            return accepted;
        });
        window->ExecuteReport(path, false, QString(), QString(), true, {}, false);
        QVERIFY(!shownAtDialog);
        // The window is shown only when the dialog is accepted.
        QCOMPARE(window->isVisible(), accepted);
    }
}

void TestFormPreview::modelsPanelActsOnTheSelectedModel()
{
    ModelFolderFixture folder;
    auto window = shownWindow(folder.dir.path(), folder.path(QStringLiteral("INFORMES/10.fr3")));
    QAction *makeDefault = window->findChild<QAction *>(QStringLiteral("ActionPredeterminar"));
    // The action is disabled while the panel is closed and nothing is selected.
    QVERIFY(!makeDefault->isEnabled());
    window->setModelsPanelOpen(true);
    QTreeWidget *tree = window->modelTree();
    tree->setCurrentItem(node(tree, QStringLiteral("Español")));
    QVERIFY(!makeDefault->isEnabled());  // a language is no model
    tree->setCurrentItem(node(tree, QStringLiteral("Español"), QStringLiteral("Resumen")));
    QVERIFY(makeDefault->isEnabled());

    // Copied before its preview has run: the selected model itself is copied.
    window->setFileAsker([&](QWidget *, const QString &, const QString &folderShown, const QStringList &, int &) {
        // The asker answers Mio.fr3 in the folder it was offered; the copy is stored as
        // 10.Mio.fr3, with the report's key in front.
        return folderShown + QStringLiteral("/Mio.fr3");
    });
    window->findChild<QPushButton *>(QStringLiteral("cxButtonCopiar"))->click();
    QCOMPARE(testing::readFile(folder.path(QStringLiteral("Informes/Modelos/Español/10.Mio.fr3"))),
             templateText("Resumen"));
    // The tree selects the new copy.
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Mio"));

    // With Mio, a copy of Resumen, selected, Predeterminar writes it both to the active template
    // and to the language's default.
    makeDefault->trigger();
    QCOMPARE(testing::readFile(folder.path(QStringLiteral("INFORMES/10.fr3"))), templateText("Resumen"));
    QCOMPARE(testing::readFile(folder.path(QStringLiteral("Informes/Modelos/Español/default/10.fr3"))), templateText("Resumen"));

    QString asked;
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        asked = box.text();
        // Answers Yes, which confirms the deletion.
        return int(QMessageBox::Yes);
    });
    window->findChild<QPushButton *>(QStringLiteral("cxButtonEliminar"))->click();
    QVERIFY(asked.contains(QLatin1String("10.Mio.fr3")));
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("Informes/Modelos/Español/10.Mio.fr3"))));
    // The deleted model also leaves the tree.
    QVERIFY(!node(tree, QStringLiteral("Español"), QStringLiteral("Mio")));

    // With a language selected, the report's template (Resumen since it was made the default) is
    // copied as a model of that language.
    tree->setCurrentItem(node(tree, QStringLiteral("English")));
    window->findChild<QPushButton *>(QStringLiteral("cxButtonCopiar"))->click();
    QCOMPARE(testing::readFile(folder.path(QStringLiteral("Informes/Modelos/English/10.Mio.fr3"))), templateText("Resumen"));
    QVERIFY(node(tree, QStringLiteral("English"), QStringLiteral("Mio")));
}

void TestFormPreview::tableModelsPanel()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("formpreviewmodels"));
    db::Database &database = scratch.database();
    testing::createReportTable(database);
    // The row with no language is the report's active template; rows with an Idioma become models
    // under that language.
    testing::addReportRow(database, QStringLiteral("10.fr3"), QString(), templateText("Activo"));
    testing::addReportRow(database, QStringLiteral("10.Resumen.fr3"), QStringLiteral("Español"), templateText("Resumen"));
    testing::addReportRow(database, QStringLiteral("10.Detalle.fr3"), QStringLiteral("Español"), templateText("Detalle"));
    // The path's folder does not matter; row 10.fr3 is found by the file name alone.
    auto window = shownWindow(scratch.folder(), QStringLiteral("/a/10.fr3"), &database);
    window->setModelsPanelOpen(true);
    QTreeWidget *tree = window->modelTree();
    tree->setCurrentItem(node(tree, QStringLiteral("Español"), QStringLiteral("Detalle")));
    QVERIFY(QTest::qWaitFor([&] { return !window->modelTimer()->isActive(); }, 2000));
    QCOMPARE(shownTitle(*window), QStringLiteral("Detalle"));
    // Designing the model shown writes its own row, not the report's.
    window->setDesignerRun([](ReportDesigner &designer) {
        ReportDesignDocument &document = designer.document();
        // This path is the first object of the first band on the first page, the header memo.
        document.setAttribute({document.pages().front().front(), 0, 0}, QStringLiteral("Text"), QStringLiteral("Detalle 2"));
        QVERIFY(designer.save());
    });
    window->designReport();
    // The saved edit goes to the model's own row.
    QVERIFY(testing::reportRow(database, QStringLiteral("10.Detalle.fr3")).contains("Detalle 2"));
    // The report's row is left unchanged.
    QCOMPARE(testing::reportRow(database, QStringLiteral("10.fr3")), templateText("Activo"));

    window->findChild<QAction *>(QStringLiteral("ActionPredeterminar"))->trigger();
    // Predeterminar copies the edited model into the report's row.
    QVERIFY(testing::reportRow(database, QStringLiteral("10.fr3")).contains("Detalle 2"));
}

void TestFormPreview::designerEditsUndoesAndSaves()
{
    // A template with parts the designer does not know: they are written back as they were.
    const QByteArray original = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport ScriptText=\"begin end.\" Futuro=\"x\">"
                                "<Desconocido A=\"1\"><Hijo/></Desconocido><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\">"
                                "<TfrxPageHeader Name=\"H\" Top=\"0\" Height=\"30\"><TfrxMemoView Name=\"Titulo\" Width=\"300\" "
                                "Height=\"24\" Text=\"Diario\" Extra=\"y\"/></TfrxPageHeader></TfrxReportPage></TfrxReport>";
    testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("formpreviewdesign"));
    db::Database &database = scratch.database();
    // MariaDB runs keep the template in the table and other back ends in a file, so both stores
    // are covered.
    const bool inTable = testing::currentBackEnd().engine == db::Engine::MariaDb;
    QString path = scratch.folder() + QStringLiteral("/INFORMES/30.fr3");
    if (inTable) {
        testing::createReportTable(database);
        testing::addReportRow(database, QStringLiteral("30.fr3"), QString(), original);
    } else {
        QVERIFY(testing::writeFile(path, original));
    }
    // The database is passed only when the template lives in the table.
    auto window = shownWindow(scratch.folder(), path, inTable ? &database : nullptr);
    window->setDesignerRun([&](ReportDesigner &designer) {
        ReportDesignDocument &document = designer.document();
        const TemplatePath page = document.pages().front();
        const TemplatePath band = document.addBand(page, QStringLiteral("TfrxMasterData"), 41);
        const TemplatePath memo = document.addObject(band, QStringLiteral("TfrxMemoView"), QRectF(10, 2, 100, 18));
        document.setGeometry(memo, QRectF(31, 9, 100, 18));
        // The rectangle (31, 9, 100, 18) is stored snapped to the grid: 31 becomes 32, 9 becomes 8
        // and 18 becomes 20.
        QCOMPARE(ReportDesignDocument::geometry(*document.node(memo)), QRectF(32, 8, 100, 20));  // on the grid
        document.undoStack()->undo();
        document.undoStack()->undo();
        // The three undos reverse setGeometry, addObject and addBand, in that order.
        document.undoStack()->undo();
        // The written forms are compared, so the unknown element and attributes must come back
        // exactly as they were read.
        QCOMPARE(parvela::report::writeTemplate(document.root()), parvela::report::writeTemplate(parvela::report::readTemplate(original, path)));
        document.undoStack()->redo();
        // Two redos bring back the band and the memo, but not the move.
        document.undoStack()->redo();
        // Page, band 0, object 0 is the header's memo, the title.
        const TemplatePath title{document.pages().front().front(), 0, 0};
        document.setAttribute(title, QStringLiteral("Text"), QStringLiteral("Diario cambiado"));
        QVERIFY(designer.save());
    });
    window->designReport();

    const QByteArray stored = inTable ? testing::reportRow(database, QStringLiteral("30.fr3")) : testing::readFile(path);
    const parvela::report::TemplateNode saved = parvela::report::readTemplate(stored, path);
    QCOMPARE(saved.attr(QStringLiteral("Futuro")), QStringLiteral("x"));
    QVERIFY(stored.contains("<Desconocido A=\"1\">"));
    QVERIFY(stored.contains("Extra=\"y\""));
    // The added band and memo get the names MasterData1 and Memo1.
    QVERIFY(stored.contains("Name=\"MasterData1\""));
    QVERIFY(stored.contains("Name=\"Memo1\""));
    // The window reloads from what was saved.
    QCOMPARE(shownTitle(*window), QStringLiteral("Diario cambiado"));  // the preview shows what was saved
}

void TestFormPreview::scriptCompileErrorAtItsLine()
{
    ReportScriptEditor editor;
    editor.editor()->setPlainText(QStringLiteral("begin\n  ShowMessage('a');\n  x := ;\nend."));
    QVERIFY(!editor.compile());
    QCOMPARE(editor.errorLine(), 3);
    QCOMPARE(editor.editor()->textCursor().blockNumber(), 2);
    // The message quotes the token at fault between « and ».
    QVERIFY2(editor.findChild<QLabel *>(QStringLiteral("LabelCompilar"))->text().contains(QStringLiteral("«;»")),
             qPrintable(editor.findChild<QLabel *>(QStringLiteral("LabelCompilar"))->text()));
    editor.editor()->setPlainText(QStringLiteral("begin\n  x := 1;\nend."));
    QVERIFY(editor.compile());
    // After a successful compile the error line is 0.
    QCOMPARE(editor.errorLine(), 0);
}

void TestFormPreview::propertyEditorsByKind()
{
    using Kind = PropertyEditors::Kind;
    QCOMPARE(PropertyEditors::kindOf(QStringLiteral("Font.Name")), Kind::FontName);
    QCOMPARE(PropertyEditors::kindOf(QStringLiteral("Highlight.Font.Style")), Kind::FontStyle);
    QCOMPARE(PropertyEditors::kindOf(QStringLiteral("Frame.Typ")), Kind::Frame);
    QCOMPARE(PropertyEditors::kindOf(QStringLiteral("Fill.BackColor")), Kind::Color);
    QCOMPARE(PropertyEditors::kindOf(QStringLiteral("DisplayFormat.FormatStr")), Kind::Format);
    QCOMPARE(PropertyEditors::kindOf(QStringLiteral("DataSetName")), Kind::DataSet);
    QCOMPARE(PropertyEditors::kindOf(QStringLiteral("Text")), Kind::DataText);
    QCOMPARE(PropertyEditors::kindOf(QStringLiteral("Left")), Kind::Text);
    // Templates keep colours as blue, green and red in one number.
    QCOMPARE(PropertyEditors::colorOf(QStringLiteral("8404992")), QColor(0, 64, 128));
    // Pure red puts 255 in the low byte, so the value is 255.
    QCOMPARE(PropertyEditors::valueOf(QColor(255, 0, 0)), QStringLiteral("255"));
}

void TestFormPreview::dragOnTheCanvasMovesOnTheGrid()
{
    ReportDesignDocument document(parvela::report::readTemplate(templateText("Titulo"), QStringLiteral("t.fr3")));
    ReportDesigner designer(document, [](const QByteArray &) { return true; }, [](const QByteArray &) {});
    designer.resize(1000, 700);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    const TemplatePath title = document.children(document.children(document.pages().front()).front()).front();
    auto *view = designer.findChild<QGraphicsView *>(QStringLiteral("DesignerCanvas"));
    QGraphicsItem *item = nullptr;
    for (QGraphicsItem *candidate : view->scene()->items())
        if (candidate->flags() & QGraphicsItem::ItemIsMovable)
            item = candidate;
    QVERIFY(item);
    const QPoint start = view->mapFromScene(item->sceneBoundingRect().center());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    QCOMPARE(designer.selected(), title);
    QTest::mouseMove(view->viewport(), start + QPoint(10, 0));
    // The drag moves 10 pixels, then 23 pixels right of the start.
    QTest::mouseMove(view->viewport(), start + QPoint(23, 0));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, start + QPoint(23, 0));
    // Waits up to 1 s for the drop to modify the document.
    QVERIFY(QTest::qWaitFor([&] { return document.isModified(); }, 1000));
    const double left = ReportDesignDocument::geometry(*document.node(title)).left();
    // The new left edge must be positive and a whole multiple of gridStep, which proves the drag
    // snapped to the grid.
    QVERIFY2(left > 0 && std::fmod(left, ReportDesignDocument::gridStep) == 0, QByteArray::number(left));
}

QTEST_MAIN(TestFormPreview)
#include "tst_formpreview.moc"
