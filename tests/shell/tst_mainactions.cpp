// The main window's actions: the ribbon shows them in order, a list action brings an open list
// window to the front by its translated caption, help opens the help file once from a modal
// dialog, the about box is freed when closed, and every action ends its busy state.
#include "shell/FormAcercaDe.h"
#include "core/FormMainHelpers.h"
#include "core/Localization.h"
#include "shell/MainActions.h"
#include "platform/db/Database.h"
#include "platform/ui/BusyAnimation.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/Skin.h"
#include "platform/ui/UrlOpener.h"
#include "support/EventLoops.h"
#include "support/TestMainWindow.h"
#include "tools/FormAyuda.h"
#include "tools/FormQvIEMain.h"
#include "core/MessageDialogs.h"
#include "platform/ui/PagePreview.h"
#include "support/BackEnds.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrlQuery>
#include <QVBoxLayout>

using parvela::testing::TestMainWindow;
using parvela::testing::runUntilIdle;

namespace {

// A language database with an English column for the list windows' captions.
void writeLanguageDatabase(const QString &path)
{
    // Creating an empty file first gives the SQLite connection a file to open at that path.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto db = parvela::db::Database::open(parvela::db::ConnectionSpec::sqliteFile(path));
    // Native is the text the captions are declared with; each language column holds its
    // translation.
    db->execute(QStringLiteral("CREATE TABLE Idioma (Native TEXT, \"Español\" TEXT, English TEXT)"));
    const QList<QStringList> rows = {
        {QStringLiteral("Mi diario contable"), QStringLiteral("My accounting journal")},
        {QStringLiteral("Ingresos y gastos programados"), QStringLiteral("Scheduled income and expenses")},
        {QStringLiteral("Inicio"), QStringLiteral("Home")},
        {QStringLiteral("Gestión de datos"), QStringLiteral("Data management")},
        {QStringLiteral("Comercios, proveedores y otros remitentes"), QStringLiteral("Shops, suppliers and other payees")},
    };
    for (const QStringList &row : rows) {
        // The first text fills both Native and Español, so the Spanish column translates each text
        // to itself.
        db->execute(QStringLiteral("INSERT INTO Idioma VALUES (?, ?, ?)"), {row[0], row[0], row[1]});
    }
}

} // namespace

// m_dir is created once for the object and shared by every test, so files one test writes there
// are seen by the later ones.
class TestMainActions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ribbonShowsPagesGroupsAndMenuInOrder();
    void ribbonFollowsTheLanguage();
    void listActionReusesTheOpenWindowByItsTranslatedCaption_data();
    void listActionReusesTheOpenWindowByItsTranslatedCaption();
    void f1InAModalDialogOpensTheHelpWindowOnce();
    void helpWithoutItsFileIsSaid();
    void aboutBoxIsFreedWhenClosedAndLeavesNoHourglass();
    void maintenanceActionsReachTheMainWindow();
    void settingsActionPostsOrCancelsAndShowsTheStoredSkin_data();
    void settingsActionPostsOrCancelsAndShowsTheStoredSkin();
    void suggestionsAddressKeepsAnAmpersandInsideItsValue();
    void statusBarPlacesTheBusyAnimation();
    void webBrowserActionOpensTheWebWindow();

private:
    QTemporaryDir m_dir;
    QList<QUrl> m_opened;
    // Optional, so the override can be put in place by init and undone by cleanup around each
    // test.
    std::optional<parvela::system::HookOverride<parvela::ui::UrlOpener>> m_opening;
};

void TestMainActions::init()
{
    m_opened.clear();
    // Each test starts with an empty record of opened URLs; the override stays until cleanup.
    m_opening.emplace(parvela::ui::urlOpenerHook(), [this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

void TestMainActions::cleanup()
{
    // The URL opener is put back first, then the skin and language state, so no test inherits
    // another's.
    m_opening.reset();
    parvela::ui::clearSkin();
    LanguageDatabase::instance().close();
    LanguageDatabase::instance().setLanguageColumn(QStringLiteral("Español"));
    // Every test must finish with no override cursor left set.
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainActions::ribbonShowsPagesGroupsAndMenuInOrder()
{
    TestMainWindow host;
    MainActions actions(host);
    parvela::ui::RibbonBar *ribbon = actions.buildRibbon(host.window());
    QStringList pages;
    for (int i = 0; i < ribbon->pageCount(); ++i)
        pages << ribbon->pageTitle(i);
    QCOMPARE(pages, QStringList({"Inicio", "Sistema", "Extras", "Ayuda"}));
    QCOMPARE(ribbon->currentPage(), 0);
    QStringList groups;
    // Page 2 is the "Extras" page, whose only group is checked by its untranslated title.
    for (parvela::ui::RibbonGroup *group : ribbon->page(2)->groups())
        groups << group->sourceTitle();
    QCOMPARE(groups, QStringList({"Utilidades"}));

    QStringList menu;
    for (QAction *item : ribbon->applicationMenu()->actions())
        menu << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
    QCOMPARE(menu, QStringList({"ActionEmpresas", "-", "ActionAcercaDe", "-", "ActionSalir"}));
    QVERIFY(ribbon->quickAccessBar()->isHidden());

    QCOMPARE(actions.actions().size(), 27);
    // The trailing space is part of the caption as declared and must be kept.
    QCOMPARE(actions.action("ActionInformePresupuesto")->text(), QStringLiteral("Mi Presupuesto "));
    QCOMPARE(actions.action("ActionCopiar")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    QVERIFY(!actions.action("ActionListDiario")->icon().isNull());
}

// Captions are translated from the texts they were declared with, so a second change of language
// still finds them.
void TestMainActions::ribbonFollowsTheLanguage()
{
    const QString languages = m_dir.filePath(QStringLiteral("idioma-ribbon.mdb"));
    writeLanguageDatabase(languages);
    LanguageDatabase::instance().open(languages);
    TestMainWindow host;
    MainActions actions(host);
    parvela::ui::RibbonBar *ribbon = actions.buildRibbon(host.window());
    QAction *terceros = actions.action(QStringLiteral("ActionListTerceros"));
    // English, then Spanish, then English again: the last pass only finds its texts if each
    // retranslation starts from the declared caption and not from the previous translation.
    for (const QString language : {"English", "Español", "English"}) {
        LanguageDatabase::instance().setLanguageColumn(language);
        actions.retranslate();
    }
    QCOMPARE(ribbon->pageTitle(0), QStringLiteral("Home"));
    QCOMPARE(ribbon->page(0)->groups().first()->findChild<QLabel *>()->text(), QStringLiteral("Data management"));
    QCOMPARE(terceros->text(), QStringLiteral("Shops, suppliers and other payees"));
    // The icon text splits the caption over two lines for the ribbon button.
    QCOMPARE(terceros->iconText(), QStringLiteral("Shops, suppliers\nand other payees"));
}

void TestMainActions::listActionReusesTheOpenWindowByItsTranslatedCaption_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("caption");
    QTest::newRow("journal, Spanish") << "Español" << "ActionListDiario" << "Mi diario contable";
    QTest::newRow("journal, English") << "English" << "ActionListDiario" << "My accounting journal";
    QTest::newRow("periodic entries, English")
        << "English" << "ActionListVencimientos" << "Scheduled income and expenses";
}

void TestMainActions::listActionReusesTheOpenWindowByItsTranslatedCaption()
{
    QFETCH(QString, language);
    QFETCH(QString, actionName);
    QFETCH(QString, caption);
    // One language file per row, since m_dir is shared across rows and tests.
    const QString languages = m_dir.filePath(QStringLiteral("idioma-%1.mdb").arg(QTest::currentDataTag()));
    writeLanguageDatabase(languages);
    LanguageDatabase::instance().open(languages);
    LanguageDatabase::instance().setLanguageColumn(language);

    TestMainWindow host;
    MainActions actions(host);
    host.window()->show();
    // The window has to be active before the list action runs inside it.
    QVERIFY(QTest::qWaitForWindowActive(host.window()));
    int built = 0;
    // The list window translates its declared caption when it is built, as the real ones do.
    const QString declared = actionName == QLatin1String("ActionListDiario")
                                 ? QStringLiteral("Mi diario contable")
                                 : QStringLiteral("Ingresos y gastos programados");
    // The factory counts how many times a list window is built, and translates the caption it was
    // declared with.
    actions.setListWindowFactory(actionName, [&](QWidget *owner) {
        ++built;
        auto *window = new QWidget(owner);
        window->setWindowTitle(LocalizeText(declared));
        return window;
    });
    QAction *action = actions.action(actionName);
    action->trigger();
    action->trigger();
    // Two triggers build the window once and leave a single subwindow.
    QCOMPARE(built, 1);
    QCOMPARE(host.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(actions.listWindow(actionName)->windowTitle(), caption);

    // Another window in front; the action brings the list back.
    host.mdiArea()->addSubWindow(new QWidget)->show();
    action->trigger();
    QCOMPARE(host.mdiArea()->activeSubWindow()->widget(), actions.listWindow(actionName));

    host.mdiArea()->activeSubWindow()->close();
    // Waits until closing the subwindow leaves the action with no list window.
    QTRY_VERIFY(!actions.listWindow(actionName));
    action->trigger();
    // After the close, the action builds a fresh window: two builds in all.
    QCOMPARE(built, 2);
    // Lets pending events run before the host and its windows are destroyed.
    runUntilIdle();
}

void TestMainActions::f1InAModalDialogOpensTheHelpWindowOnce()
{
    // The help file is copied into m_dir, which the host gives as its data folder.
    QVERIFY(QFile::copy(parvela::testing::dataFolder() + QStringLiteral("/Ayuda.pdf"), m_dir.filePath(QStringLiteral("Ayuda.pdf"))));
    TestMainWindow host(m_dir.path());
    MainActions actions(host);
    host.window()->show();
    QDialog dialog(host.window());
    auto *edit = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(edit);
    // Queued before exec, because exec does not return until the dialog closes; this runs inside
    // the dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F1);
        // The second F1 must not open a second help window.
        QTest::keyClick(edit, Qt::Key_F1);
        dialog.accept();
    });
    dialog.exec();
    // Shown by the program itself: no viewer of the desktop is asked.
    QVERIFY(m_opened.isEmpty());
    const QList<TFormAyuda *> windows = host.window()->findChildren<TFormAyuda *>();
    QCOMPARE(windows.size(), 1);
    TFormAyuda *help = windows.front();
    QVERIFY(help->isVisible());
    QVERIFY(help->preview()->pageCount() > 1);
    // Opens on page 1; the total comes from the document's page count.
    QCOMPARE(help->pageStatus(), QStringLiteral("Página 1 de %1").arg(help->preview()->pageCount()));
    help->findChild<QAction *>(QStringLiteral("ActionSiguiente"))->trigger();
    QCOMPARE(help->pageStatus(), QStringLiteral("Página 2 de %1").arg(help->preview()->pageCount()));
    // The page is drawn from the file: there is text on it, not a blank sheet.
    QVERIFY(QTest::qWaitForWindowExposed(help));
    // Every second pixel in both directions is sampled and counted as dark below gray 100; over
    // 200 such pixels means text was drawn.
    const QImage shown = help->preview()->viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2)
            dark += qGray(shown.pixel(x, y)) < 100;
    QVERIFY2(dark > 200, QByteArray::number(dark));
    help->close();
    runUntilIdle();
}

void TestMainActions::helpWithoutItsFileIsSaid()
{
    TestMainWindow host(m_dir.path());
    MainActions actions(host);
    // The earlier test may have copied the help file into the shared m_dir; removing it makes the
    // file missing here whatever the order.
    QFile::remove(m_dir.filePath(QStringLiteral("Ayuda.pdf")));
    QString said;
    // Message boxes are answered without being shown, and their text is kept for the check.
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        said = box.text();
        return int(QMessageBox::Ok);
    });
    actions.action(QStringLiteral("ActionAyuda"))->trigger();
    QVERIFY2(said.contains(QStringLiteral("Ayuda.pdf")), qPrintable(said));
    QVERIFY(host.window()->findChildren<TFormAyuda *>().isEmpty());
    QVERIFY(m_opened.isEmpty());
}

void TestMainActions::aboutBoxIsFreedWhenClosedAndLeavesNoHourglass()
{
    TestMainWindow host(m_dir.path());
    MainActions actions(host);
    // QPointer turns null once the box is deleted, which shows the box was freed on close.
    QPointer<TFormAcercaDe> box;
    bool hourglassWhileOpen = true;
    // Polls every 10 ms because the trigger below does not return until the box is closed; the
    // timer finds the box, records the cursor and presses Escape.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        box = host.window()->findChild<TFormAcercaDe *>();
        if (!box || !box->isVisible())
            return;
        closer.stop();
        // An hourglass while the box is open counts as a failure.
        hourglassWhileOpen = QApplication::overrideCursor() != nullptr;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    closer.start(10);
    actions.action(QStringLiteral("ActionAcercaDe"))->trigger();
    QVERIFY(!hourglassWhileOpen);
    // Deletion happens after the close, so the check waits for it.
    QTRY_VERIFY(!box);
    runUntilIdle();
    QVERIFY(!QApplication::overrideCursor());
    // The busy animation is still shown right after the action and must hide within five seconds.
    QVERIFY(actions.busyAnimation()->isVisibleTo(host.window()->statusBar()));
    QTRY_VERIFY_WITH_TIMEOUT(!actions.busyAnimation()->isVisibleTo(host.window()->statusBar()), 5000);
}

void TestMainActions::maintenanceActionsReachTheMainWindow()
{
    TestMainWindow host;
    MainActions actions(host);
    actions.action(QStringLiteral("ActionOptimizarBD"))->trigger();
    actions.action(QStringLiteral("ActionCrearCopia"))->trigger();
    actions.action(QStringLiteral("ActionRestaurarCopia"))->trigger();
    // Each maintenance action reaches the host once, in the order it was triggered.
    QCOMPARE(host.calls, QStringList({"compact", "backup", "restore"}));
    runUntilIdle();
}

void TestMainActions::settingsActionPostsOrCancelsAndShowsTheStoredSkin_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("calls");
    // Accepting posts the settings and then applies the language stored in Idioma; cancelling only
    // cancels the edit.
    QTest::newRow("OK") << true << QStringList({"edit", "post", "language Español"});
    QTest::newRow("Cancel") << false << QStringList({"edit", "cancel"});
}

// The dialog tries another skin while it is open; afterwards the stored one shows.
void TestMainActions::settingsActionPostsOrCancelsAndShowsTheStoredSkin()
{
    QFETCH(bool, accepted);
    QFETCH(QStringList, calls);
    QTemporaryDir dir;
    const auto writeSkin = [&](const QString &name, const QByteArray &styleSheet) {
        QFile file(QDir(dir.path()).filePath(name + ".skinres"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The minimal skin file read by the skin loader: a format header, then the style sheet.
        file.write("[Skin]\nFormat=1\n[StyleSheet]\n" + styleSheet);
    };
    writeSkin(QStringLiteral("Stored"), "QLabel { color: green; }");
    writeSkin(QStringLiteral("Tried"), "QLabel { color: red; }");
    TestMainWindow host(dir.path());
    host.settings.insert(QStringLiteral("Apariencia"), QStringLiteral("Stored"));
    host.settings.insert(QStringLiteral("Idioma"), QStringLiteral("Español"));
    MainActions actions(host);
    actions.setSettingsDialogRunner([&](QWidget *) {
        ApplySkin(QStringLiteral("Tried"));
        return accepted;
    });
    actions.action(QStringLiteral("ActionEmpresas"))->trigger();
    QCOMPARE(host.calls, calls);
    // Whether accepted or cancelled, the skin named in Apariencia is back afterwards.
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel { color: green; }"));
    runUntilIdle();
}

void TestMainActions::suggestionsAddressKeepsAnAmpersandInsideItsValue()
{
    // The ampersand in the name has to be percent-encoded; left raw it would end the nombre value
    // and start a new query item.
    const QUrl url = MainActions::suggestionsUrl(QStringLiteral("Ana & Luis"), QStringLiteral("ana@example.org"),
                                                 QStringLiteral("Parvela"), QStringLiteral("2014 vol 1"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(QStringLiteral("nombre"), QUrl::FullyDecoded), QStringLiteral("Ana & Luis"));
    QCOMPARE(query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded), QStringLiteral("ana@example.org"));
    QCOMPARE(query.queryItemValue(QStringLiteral("software"), QUrl::FullyDecoded), QStringLiteral("Parvela"));
    QCOMPARE(query.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded), QStringLiteral("2014 vol 1"));
}

void TestMainActions::statusBarPlacesTheBusyAnimation()
{
    // For a 1000-pixel bar the text panel is 347 wide and the animation sits at x 355, 8 pixels
    // past it, 4 from the top.
    QCOMPARE(MainActions::statusTextPanelWidth(1000), 347);
    QCOMPARE(MainActions::busyAnimationPosition(1000), QPoint(355, 4));
}

namespace {
// The windows shown by the last action that were not there before it.
QList<QWidget *> newWindows(const QList<QWidget *> &before)
{
    // Only windows that are visible and were not in the earlier list count as new.
    QList<QWidget *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !before.contains(widget))
            shown << widget;
    }
    return shown;
}
} // namespace

// The web browser action opens the web window, a free window of its own each time.
void TestMainActions::webBrowserActionOpensTheWebWindow()
{
    QTemporaryDir dir;
    TestMainWindow host(dir.path());
    MainActions actions(host);
    host.window()->show();
    // Snapshot of the top-level windows before the action, compared against afterwards.
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    actions.action(QStringLiteral("ActionQvEplorer"))->trigger();
    actions.action(QStringLiteral("ActionQvEplorer"))->trigger();
    const QList<QWidget *> shown = newWindows(before);
    // Unlike the list actions, each trigger opens a separate top-level web window, so two triggers
    // give two.
    QCOMPARE(shown.size(), 2);
    for (QWidget *window : shown) {
        QVERIFY(qobject_cast<TFormQvIEMain *>(window));
        // Closed here so the windows do not outlast the host.
        window->close();
    }
    runUntilIdle();
}

QTEST_MAIN(TestMainActions)
#include "tst_mainactions.moc"
