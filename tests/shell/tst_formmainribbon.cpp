// The program started on a copy of the delivered data folder shows the ribbon main window: the
// stored skin, the pages, list windows opened once, the help window by F1, the busy animation in its panel.
#include "shell/FormMain.h"
#include "shell/MainActions.h"
#include "core/StartupHooks.h"
#include "shell/WinMain.h"
#include "platform/ui/BusyAnimation.h"
#include "platform/ui/PagePreview.h"
#include "platform/ui/RibbonBar.h"
#include "tools/FormAyuda.h"
#include "platform/ui/UrlOpener.h"
#include "support/BackEnds.h"
#include "support/EventLoops.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

class TestFormMainRibbon : public QObject {
    Q_OBJECT
private slots:
    void mainWindowShowsTheRibbonAndItsActionsWork_data();
    void mainWindowShowsTheRibbonAndItsActionsWork();
};

void TestFormMainRibbon::mainWindowShowsTheRibbonAndItsActionsWork_data()
{
    // The value written to cfg.ini's Idiom key before the program starts.
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("firstPage");
    QTest::newRow("Spanish") << QByteArray("Español") << "Inicio";
    QTest::newRow("English") << QByteArray("English") << "Home";
}

void TestFormMainRibbon::mainWindowShowsTheRibbonAndItsActionsWork()
{
    QFETCH(QByteArray, language);
    QFETCH(QString, firstPage);
    QTemporaryDir dir;
    // The program runs on a copy, so the delivered data folder itself is never changed by the
    // test.
    QVERIFY(parvela::testing::copyDeliveredFiles(dir.path()));
    // The first run takes its language from cfg.ini.
    QFile config(dir.filePath(QStringLiteral("cfg.ini")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QByteArray text = config.readAll();
    config.close();
    // Only the Idiom line is replaced; the rest of cfg.ini stays as delivered.
    text.replace("Idiom=Español", "Idiom=" + language);
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(text);
    config.close();
    const QString previousDir = QDir::currentPath();
    // The program is started with the copy as its working folder; the previous folder is restored
    // once RunApplication returns.
    QDir::setCurrent(dir.path());
    QList<QUrl> opened;
    bool helpShown = false;
    // Every URL the program asks to open is recorded and reported as opened, so no desktop viewer
    // starts.
    const auto opening = parvela::ui::urlOpenerHook().replaceFor([&](const QUrl &url) {
        opened << url;
        return true;
    });

    bool ran = false;
    StartupHooks hooks;
    // Any exception during start-up fails the test with its message.
    hooks.showException = [](const QString &message) { QFAIL(qPrintable(message)); };
    // Message boxes are answered with OK without being shown, so start-up never waits for a
    // person.
    hooks.showMessage = [](const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
        return int(QMessageBox::Ok);
    };
    // Modal windows are not shown, so nothing blocks the run.
    hooks.showModal = [](QWidget *) {};
    // A failed check ends only this function, so the window is closed in any case.
    const auto checkMainWindow = [&] {
        ran = true;
        // The ribbon is the main window's menu widget; a failed cast means a plain menu bar was
        // set up.
        auto *ribbon = qobject_cast<parvela::ui::RibbonBar *>(FormMain->menuWidget());
        QVERIFY(ribbon);
        QCOMPARE(ribbon->pageCount(), 4);
        QCOMPARE(ribbon->pageTitle(0), firstPage);
        // The stored skin's style sheet is in effect when it names the ribbonRole property.
        QVERIFY(qApp->styleSheet().contains(QLatin1String("ribbonRole")));
        QCOMPARE(FormMain->actions()->busyAnimation()->parentWidget(), FormMain->statusPanel(1));

        QAction *journal = FormMain->actions()->action(QStringLiteral("ActionListDiario"));
        // The second trigger must reuse the window opened by the first, leaving one subwindow.
        journal->trigger();
        journal->trigger();
        QCOMPARE(FormMain->mdiArea()->subWindowList().size(), 1);

        // F1 goes to the focused widget, or to the main window if nothing has focus.
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : FormMain;
        QTest::keyClick(focused, Qt::Key_F1);
        // Lets the help window finish opening before it is looked for.
        parvela::testing::runUntilIdle();
        QVERIFY(!QApplication::overrideCursor());
        const QList<TFormAyuda *> help = FormMain->findChildren<TFormAyuda *>();
        // The result is kept in a flag and checked after RunApplication returns, so a failure here
        // still lets the window close and the program end.
        helpShown = help.size() == 1 && help.front()->isVisible() && help.front()->preview()->pageCount() > 0;
    };
    hooks.running = [&] {
        checkMainWindow();
        // Closing the main window ends RunApplication, so the test does not hang even after a
        // failed check.
        FormMain->close();
    };
    // The hook override lives only inside this lambda, so it covers RunApplication and is undone
    // before the checks below.
    const int exitCode = [&] {
        const auto answering = StartupHooksHook().replaceFor(hooks);
        return RunApplication();
    }();
    // Restored before any check, because a failing QCOMPARE returns at once and would leave the
    // working folder changed.
    QDir::setCurrent(previousDir);
    QCOMPARE(exitCode, 0);
    QVERIFY(ran);
    QVERIFY(helpShown);
    QVERIFY(opened.isEmpty());  // the guide needs no viewer of the desktop
}

QTEST_MAIN(TestFormMainRibbon)
#include "tst_formmainribbon.moc"
