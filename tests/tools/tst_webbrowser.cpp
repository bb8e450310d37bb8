// The web window against a small HTTP server on loopback: tabs, titles, the address box, back,
// what may be opened, and downloads that ask where to save and replace a file only when complete.
#include "core/MessageDialogs.h"
#include "tools/FormQvIEMain.h"
#include "tools/WebAddress.h"
#include "core/MailService.h"
#include "platform/ui/LinkPreview.h"
#include "platform/ui/WebEngineSandbox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTest>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// Opens the file for writing, truncating any earlier content, and writes the bytes. A failed open
// makes QVERIFY record the failure and return from this helper only, so the calling test goes on
// and fails later at its own check.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Builds a minimal UTF-8 HTML page. Each page has its own title because tests use the title to
// tell that a load has finished. Both placeholders are filled in one arg call, so a '%' inside the
// title is never taken as a placeholder for the body.
QString page(const QString &title, const QString &body = QString())
{
    return QStringLiteral("<html><head><meta charset='utf-8'><title>%1</title></head><body>%2</body></html>").arg(title, body);
}

// Spins the event loop for up to 20 s until the view reports the wanted title. It returns false on
// timeout, so callers wrap it in QVERIFY or treat it as a failure exit code.
bool loaded(QWebEngineView *browser, const QString &title)
{
    return QTest::qWaitFor([&] { return browser->title() == title; }, 20000);
}

} // namespace

// Qt Test runs these slots in declaration order, between initTestCase and cleanupTestCase. Every
// case uses the same two server processes, which are started once.
class WebBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addressesTheWindowMayOpen_data();
    void addressesTheWindowMayOpen();
    void newWindowShowsOneBlankTab();
    void enterInTheAddressBoxNavigatesAndTitlesFollow();
    void longTitleIsCutOnItsTab();
    void newTabPageMakesATabAndLastTabStays();
    void backFollowsTheHistory();
    void pagesCannotLeadToOtherSchemes();
    void downloadAsksWhereToSave();
    void linkPreviewShowsWebAddressesOnly();
    void companionBrowserPanelWaitsForThePage();
    void newWindowsOpenAsTabs();
    void mailLinksGoToTheMailService();
    void opensWithoutTheTestsSandboxSetting();

private:
    // Gives the address of a file on the main server. It only holds a valid port after
    // initTestCase has set m_port.
    QString url(const QString &file) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(file); }
    // Holds the pages the main server serves from its working directory. It is removed when the
    // test object is destroyed.
    QTemporaryDir m_site;
    QProcess m_server;
    QProcess m_brokenServer;   // promises a download and breaks off
    int m_port = 0;
    // Port of m_brokenServer. It is picked the same way as m_port.
    int m_brokenPort = 0;
};

// Writes the site's files first, then picks two free loopback ports and starts a Python process on
// each. It returns only once the main server accepts connections.
void WebBrowserTest::initTestCase()
{
    QVERIFY(m_site.isValid());
    writeFile(m_site.filePath(QStringLiteral("uno.html")),
              page(QStringLiteral("Primera"), QStringLiteral("<a id='l' href='dos.html'>dos</a>")).toUtf8());
    writeFile(m_site.filePath(QStringLiteral("dos.html")), page(QStringLiteral("Segunda")).toUtf8());
    writeFile(m_site.filePath(QStringLiteral("largo.html")),
              page(QStringLiteral("Un título de página muy largo que no cabe en la pestaña")).toUtf8());
    writeFile(m_site.filePath(QStringLiteral("mail.html")),
              page(QStringLiteral("Correo"), QStringLiteral("<script>location.href='mailto:a@b.example'</script>")).toUtf8());
    writeFile(m_site.filePath(QStringLiteral("datos.bin")), QByteArray(2048, 'x'));
    writeFile(m_site.filePath(QStringLiteral("enlaces.html")),
              page(QStringLiteral("Enlaces"),
                   QStringLiteral("<a id='nueva' href='dos.html' target='_blank'>nueva</a>"
                                  "<a id='correo' style='position:absolute; left:0; top:0; width:300px; height:200px' "
                                  "href='mailto:ana@example.org?subject=Hola%20Ana&body=Una%20l%C3%ADnea'>correo</a>"))
                  .toUtf8());
    {
        // Listening on the default port lets the system choose a free port. The probe sits in its
        // own scope, so it is closed and the port freed before python binds it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        m_port = probe.serverPort();
    }
    m_server.setWorkingDirectory(m_site.path());
    // The standard library's http.server serves m_site's directory on the chosen port, bound to
    // loopback only.
    m_server.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(m_port),
                                                QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
    QVERIFY(m_server.waitForStarted());
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        m_brokenPort = probe.serverPort();
    }
    // For every connection this server reads the request and sends headers that mark an attachment
    // of 100000 bytes. It then sends only 100 bytes and closes, so each download from it is cut
    // short.
    m_brokenServer.start(QStringLiteral("python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import socket\ns = socket.create_server(('127.0.0.1', %1))\nwhile True:\n"
                                         "  c, _ = s.accept(); c.recv(65536)\n"
                                         "  c.sendall(b'HTTP/1.1 200 OK\\r\\nContent-Type: application/octet-stream\\r\\n"
                                         "Content-Disposition: attachment\\r\\nContent-Length: 100000\\r\\n\\r\\n' + b'x' * 100)\n"
                                         "  c.close()\n").arg(m_brokenPort)});
    QVERIFY(m_brokenServer.waitForStarted());
    // Retries 200 ms connection attempts for up to 10 s until the main server is listening. The
    // broken server is not polled.
    QVERIFY(QTest::qWaitFor([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        return socket.waitForConnected(200);
    }, 10000));
}

// Kills both servers and waits for each to end, so no Python process outlives the test run.
void WebBrowserTest::cleanupTestCase()
{
    for (QProcess *server : {&m_server, &m_brokenServer}) {
        server->kill();
        server->waitForFinished();
    }
}

void WebBrowserTest::addressesTheWindowMayOpen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("web") << "http://127.0.0.1/a" << "http://127.0.0.1/a";
    QTest::newRow("bare host") << "www.parvela.example" << "http://www.parvela.example";
    QTest::newRow("file") << "file:///tmp/x.html" << "file:///tmp/x.html";
    QTest::newRow("mail") << "mailto:a@b.example" << "";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("other scheme") << "ftp://host/file" << "";
    QTest::newRow("blank") << "   " << "";
}

void WebBrowserTest::addressesTheWindowMayOpen()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(browsableUrlFromText(text).toString(), expected);
}

// A new window has one browser tab at index 0 followed by the "QvTabNew" tab. The blank tab's
// label is padded with spaces, which is why it is trimmed before comparing and still measures at
// least 150 px. Back starts disabled with no history.
void WebBrowserTest::newWindowShowsOneBlankTab()
{
    TFormQvIEMain window;
    QTabWidget *pages = window.pageControl();
    QCOMPARE(pages->count(), 2);
    QCOMPARE(pages->widget(1)->objectName(), QStringLiteral("QvTabNew"));
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(pages->tabText(0).trimmed(), QStringLiteral("Página en blanco"));
    QVERIFY(window.fontMetrics().horizontalAdvance(pages->tabText(0)) >= 150);
    QCOMPARE(window.windowTitle(), QStringLiteral("Página en blanco - Parvela"));
    QVERIFY(window.findChild<QComboBox *>(QStringLiteral("dxAddressCombo"))->currentText().isEmpty());
    QVERIFY(!window.findChild<QAction *>(QStringLiteral("dxBackBtn"))->isEnabled());
}

// The window is shown so the Return key reaches the address box's line edit. The window title and
// the tab text follow the page title, and the box keeps the full address.
void WebBrowserTest::enterInTheAddressBoxNavigatesAndTitlesFollow()
{
    TFormQvIEMain window;
    window.show();
    auto *box = window.findChild<QComboBox *>(QStringLiteral("dxAddressCombo"));
    box->lineEdit()->setText(url(QStringLiteral("uno.html")));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QVERIFY(loaded(window.CurrentBrowser(), QStringLiteral("Primera")));
    QVERIFY(QTest::qWaitFor([&] { return window.windowTitle() == QStringLiteral("Primera - Parvela"); }));
    QCOMPARE(window.pageControl()->tabText(0).trimmed(), QStringLiteral("Primera"));
    QCOMPARE(box->currentText(), url(QStringLiteral("uno.html")));
}

// The window title keeps the whole page title. The tab shows a prefix of it narrower than 150 px
// followed by "...". chopped(3) strips the dots before the prefix and width checks.
void WebBrowserTest::longTitleIsCutOnItsTab()
{
    TFormQvIEMain window;
    window.setAddress(url(QStringLiteral("largo.html")));
    const QString title = QStringLiteral("Un título de página muy largo que no cabe en la pestaña");
    QVERIFY(loaded(window.CurrentBrowser(), title));
    QVERIFY(QTest::qWaitFor([&] { return window.windowTitle() == title + QStringLiteral(" - Parvela"); }));
    const QString tabText = window.pageControl()->tabText(0);
    QVERIFY(tabText.endsWith(QStringLiteral("...")));
    QVERIFY(title.startsWith(tabText.chopped(3)));
    QVERIFY(window.fontMetrics().horizontalAdvance(tabText.chopped(3)) < 150);
}

// Choosing the "QvTabNew" tab at index 1 inserts a new blank browser tab there. That moves
// "QvTabNew" to index 2 and makes three tabs, with an empty address box.
void WebBrowserTest::newTabPageMakesATabAndLastTabStays()
{
    TFormQvIEMain window;
    window.setAddress(url(QStringLiteral("uno.html")));
    QWebEngineView *first = window.CurrentBrowser();
    QVERIFY(loaded(first, QStringLiteral("Primera")));
    QTabWidget *pages = window.pageControl();
    pages->setCurrentIndex(1);   // the "new tab" page
    QCOMPARE(pages->count(), 3);
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(pages->widget(2)->objectName(), QStringLiteral("QvTabNew"));
    QVERIFY(window.CurrentBrowser() != first);
    QVERIFY(window.findChild<QComboBox *>(QStringLiteral("dxAddressCombo"))->currentText().isEmpty());
    window.setAddress(url(QStringLiteral("dos.html")));
    QVERIFY(loaded(window.CurrentBrowser(), QStringLiteral("Segunda")));
    QCOMPARE(first->title(), QStringLiteral("Primera"));

    // Switching back to tab 0 makes it current again and brings back its title in the window
    // caption.
    pages->setCurrentIndex(0);
    QCOMPARE(window.CurrentBrowser(), first);
    QCOMPARE(window.windowTitle(), QStringLiteral("Primera - Parvela"));
    // The signal is emitted directly, as the tab's close button would. After tab 0 closes, the
    // "Segunda" tab becomes index 0 and current.
    emit pages->tabCloseRequested(0);
    QCOMPARE(pages->count(), 2);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(window.CurrentBrowser()->title(), QStringLiteral("Segunda"));
    // Closing tab 0 again is ignored because it is the only browser tab left, so the count stays
    // 2.
    emit pages->tabCloseRequested(0);   // the last browser tab stays
    QCOMPARE(pages->count(), 2);
}

// Back only becomes enabled once the second page is in the history. Going back loads "Primera" and
// enables Forward.
void WebBrowserTest::backFollowsTheHistory()
{
    TFormQvIEMain window;
    auto *back = window.findChild<QAction *>(QStringLiteral("dxBackBtn"));
    window.setAddress(url(QStringLiteral("uno.html")));
    QVERIFY(loaded(window.CurrentBrowser(), QStringLiteral("Primera")));
    window.setAddress(url(QStringLiteral("dos.html")));
    QVERIFY(loaded(window.CurrentBrowser(), QStringLiteral("Segunda")));
    QVERIFY(QTest::qWaitFor([&] { return back->isEnabled(); }));
    back->trigger();
    QVERIFY(loaded(window.CurrentBrowser(), QStringLiteral("Primera")));
    QVERIFY(QTest::qWaitFor([&] { return window.findChild<QAction *>(QStringLiteral("dxForwardBtn"))->isEnabled(); }));
}

// The javascript: address is not followed. mail.html's script tries to move to a mailto: address;
// after 300 ms for that attempt, the view is still on mail.html.
void WebBrowserTest::pagesCannotLeadToOtherSchemes()
{
    TFormQvIEMain window;
    window.setAddress(QStringLiteral("javascript:document.title='x'"));
    window.setAddress(url(QStringLiteral("mail.html")));
    QVERIFY(loaded(window.CurrentBrowser(), QStringLiteral("Correo")));
    QTest::qWait(300);
    QCOMPARE(window.CurrentBrowser()->url(), QUrl(url(QStringLiteral("mail.html"))));
}

// setSaveAsk installs a function in place of the save dialog. It receives a suggested name and
// returns the chosen path, or an empty string to refuse.
void WebBrowserTest::downloadAsksWhereToSave()
{
    QTemporaryDir target;
    QString asked;
    TFormQvIEMain::setSaveAsk([&](QWidget *, const QString &suggested) {
        asked = suggested;
        return target.filePath(QStringLiteral("guardado.bin"));
    });
    TFormQvIEMain window;
    window.setAddress(url(QStringLiteral("datos.bin")));
    // 2048 is the full size of datos.bin, so this waits for the whole file to reach the chosen
    // path.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(target.filePath(QStringLiteral("guardado.bin"))).size() == 2048; }, 20000));
    QVERIFY(asked.endsWith(QStringLiteral("datos.bin")));

    // Refused: nothing is written.
    TFormQvIEMain::setSaveAsk([&](QWidget *, const QString &) { asked = QStringLiteral("refused"); return QString(); });
    // The query string makes a distinct address for the same file. The refusing function records
    // that it was asked.
    window.setAddress(url(QStringLiteral("datos.bin?2")));
    QVERIFY(QTest::qWaitFor([&] { return asked == QStringLiteral("refused"); }, 20000));
    QTest::qWait(300);
    // After a refusal the target directory holds only the first saved file, with no other file
    // beside it.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("guardado.bin")});

    // A download that breaks off is told and leaves the earlier file as it was.
    const QString saved = target.filePath(QStringLiteral("guardado.bin"));
    // Known earlier content lets the check after the cut-off download see that the file was not
    // touched.
    writeFile(saved, "anterior");
    TFormQvIEMain::setSaveAsk([&](QWidget *, const QString &) { return saved; });
    QStringList told;
    // Message boxes are answered Ok without being shown, and their text is collected in told. The
    // returned object is kept for the rest of the test.
    const auto answers = MessageDlgAnswererHook().replaceFor([&told](QMessageBox &dialog) {
        told << dialog.text();
        return int(QMessageBox::Ok);
    });
    // This server promises 100000 bytes but sends 100, so the download fails. The message told
    // about it names the target file.
    window.setAddress(QStringLiteral("http://127.0.0.1:%1/cortado.bin").arg(m_brokenPort));
    QVERIFY(QTest::qWaitFor([&] { return !told.isEmpty(); }, 30000));
    QVERIFY2(told.first().contains(QStringLiteral("guardado.bin")), qPrintable(told.first()));
    QFile earlier(saved);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("anterior"));
    // QTRY_COMPARE retries until the directory again holds only the saved file, with nothing left
    // over from the failed attempt.
    QTRY_COMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("guardado.bin")});
    // A whole download replaces it.
    window.setAddress(url(QStringLiteral("datos.bin?3")));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(saved).size() == 2048; }, 20000));
    // The complete download replaced the file without raising any further message, so only the
    // earlier one is in told.
    QCOMPARE(told.size(), 1);
    QTRY_COMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("guardado.bin")});
}

// A link editor's drop-down preview shows the page a web address names, and nothing for others.
void WebBrowserTest::linkPreviewShowsWebAddressesOnly()
{
    QLineEdit editor;
    editor.show();
    // showLinkPreview returns the preview widget. QPointer becomes null once that widget is
    // deleted, which the close check below relies on.
    QPointer<QWidget> preview = parvela::ui::showLinkPreview(&editor, url(QStringLiteral("uno.html")));
    auto *view = preview->findChild<QWebEngineView *>();
    QVERIFY(loaded(view, QStringLiteral("Primera")));
    preview->close();
    QTRY_VERIFY(preview.isNull());   // freed when closed

    preview = parvela::ui::showLinkPreview(&editor, QStringLiteral("mailto:a@b.example"));
    view = preview->findChild<QWebEngineView *>();
    // A mailto: address loads nothing, so the preview's view stays at about:blank.
    QCOMPARE(view->url(), QUrl(QStringLiteral("about:blank")));
    preview->close();
}

// A record window's companion browser: its panel is disabled while the page loads.
void WebBrowserTest::companionBrowserPanelWaitsForThePage()
{
    // The view's parent is the panel that navigateCompanionBrowser disables during the load and
    // enables again once the page is in.
    QWidget panel;
    auto *browser = new QWebEngineView(&panel);
    panel.show();
    parvela::ui::navigateCompanionBrowser(browser, url(QStringLiteral("dos.html")));
    QVERIFY(!panel.isEnabled());
    QVERIFY(loaded(browser, QStringLiteral("Segunda")));
    QTRY_VERIFY(panel.isEnabled());
    // A javascript: address neither disables the panel nor changes the page already shown.
    parvela::ui::navigateCompanionBrowser(browser, QStringLiteral("javascript:alert(1)"));   // shows nothing
    QVERIFY(panel.isEnabled());
    QCOMPARE(browser->url(), QUrl(url(QStringLiteral("dos.html"))));
}

// A page opened with a link to a new window, or by window.open, comes in a new tab of the window.
void WebBrowserTest::newWindowsOpenAsTabs()
{
    TFormQvIEMain window;
    window.setAddress(url(QStringLiteral("enlaces.html")));
    QWebEngineView *first = window.CurrentBrowser();
    QVERIFY(loaded(first, QStringLiteral("Enlaces")));
    // Clicking the target='_blank' link through script opens the page in a new browser tab, which
    // becomes current. browserTabCount counts browser tabs, so 2 means one was added.
    first->page()->runJavaScript(QStringLiteral("document.getElementById('nueva').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(window.browserTabCount(), 2, 20000);
    QVERIFY(loaded(window.CurrentBrowser(), QStringLiteral("Segunda")));
    first->page()->runJavaScript(QStringLiteral("window.open('uno.html')"));
    QTRY_COMPARE_WITH_TIMEOUT(window.browserTabCount(), 3, 20000);
    QVERIFY(loaded(window.CurrentBrowser(), QStringLiteral("Primera")));
    // The "QvTabNew" tab stays last after tabs are added, and the first tab keeps its page.
    QCOMPARE(window.pageControl()->widget(window.pageControl()->count() - 1)->objectName(), QStringLiteral("QvTabNew"));
    QCOMPARE(first->title(), QStringLiteral("Enlaces"));
}

// A mail link clicked goes to the program's mail service with its address, subject and body.
void WebBrowserTest::mailLinksGoToTheMailService()
{
    // InstallMailSender swaps in a function that collects each request instead of delivering it.
    // It is removed with nullptr before the field checks.
    QList<MailRequest> requests;
    InstallMailSender([&](const MailRequest &request) { requests << request; });
    TFormQvIEMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setAddress(url(QStringLiteral("enlaces.html")));
    QVERIFY(loaded(window.CurrentBrowser(), QStringLiteral("Enlaces")));
    // Pages may not open a mail program on their own: the person clicks the link (it covers the
    // page's top left corner).
    QWidget *surface = window.CurrentBrowser()->focusProxy();
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 20000);
    InstallMailSender(nullptr);
    // The subject and body arrive with their percent-escapes decoded. The request is marked
    // interactive, and the page itself does not move away.
    QCOMPARE(requests[0].to, QStringLiteral("ana@example.org"));
    QCOMPARE(requests[0].subject, QStringLiteral("Hola Ana"));
    QCOMPARE(requests[0].body, QStringLiteral("Una línea"));
    QVERIFY(requests[0].interactive);
    QCOMPARE(window.CurrentBrowser()->url(), QUrl(url(QStringLiteral("enlaces.html"))));
}

// The program as a person runs it, the superuser included: this test program again, without the
// tests' sandbox setting, opens a browser window on a page and says over its status bar when the
// engine runs without its sandbox, still in view after a link was hovered and another tab chosen.
// An engine that ends the process fails it.
void WebBrowserTest::opensWithoutTheTestsSandboxSetting()
{
    // Runs this same executable with "--as-a-person", so main prepares the engine's sandbox
    // instead of disabling it. The child's environment drops QTWEBENGINE_DISABLE_SANDBOX and keeps
    // only --disable-gpu as the engine flag.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--as-a-person"), url(QStringLiteral("dos.html"))});
    // The child gets up to 90 s. If the engine crashes, the exit status is not NormalExit. A
    // non-zero code shows the tail of the child's stderr.
    QVERIFY(child.waitForFinished(90000));
    const QStringList said = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, qPrintable(QString::fromUtf8(child.readAllStandardError()).right(2000)));
    // Three lines, each ending in a newline, split into four items; the last is empty.
    QCOMPARE(said.size(), 4);   // three lines
    // The status text followed the page's events.
    QCOMPARE(said[1], QStringLiteral("https://example.org/otra"));
    QCOMPARE(said[2], QStringLiteral("Listo"));
    if (::geteuid() == 0)
        QVERIFY2(said[0].startsWith(QStringLiteral("El navegador funciona sin aislamiento")), qPrintable(said[0]));
}

namespace {

// The child of opensWithoutTheTestsSandboxSetting: a browser window on the address; once the page
// is shown, a link hovered and a new tab chosen, it writes the sandbox notice in view then (empty
// when none), and the status text after the hover and after the new tab.
int openBrowserAsAPerson(const QString &address)
{
    // Returns 2 if the page never loads and 3 if choosing the last tab did not make a second
    // browser tab. It returns 0 after writing its three lines.
    TFormQvIEMain window;
    window.show();
    window.setAddress(address);
    if (!loaded(window.CurrentBrowser(), QStringLiteral("Segunda")))
        return 2;
    const auto *status = window.findChild<QStatusBar *>(QStringLiteral("dxStatusBar1"))->findChild<QLabel *>(QStringLiteral("StatusText"));
    // Emitting linkHovered directly makes the status label show the hovered address, which is read
    // right away.
    emit window.CurrentBrowser()->page()->linkHovered(QStringLiteral("https://example.org/otra"));
    const QString hovered = status->text();
    // The last tab is "QvTabNew", so choosing it opens a new browser tab. The status text is then
    // expected to read "Listo".
    window.pageControl()->setCurrentIndex(window.pageControl()->count() - 1);
    if (window.browserTabCount() != 2)
        return 3;
    const auto *notice = window.findChild<QLabel *>(QStringLiteral("SandboxNotice"));
    // Writes an empty line when the notice label is missing or hidden.
    QTextStream(stdout) << (notice && notice->isVisible() ? notice->text() : QString()) << '\n'
                        << hovered << '\n' << status->text() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The child form needs both the flag and an address, so argc must exceed 2.
    const bool asAPerson = argc > 2 && qstrcmp(argv[1], "--as-a-person") == 0;
    if (asAPerson) {
        // Runs before QApplication is built, because the engine reads its sandbox and flag
        // settings from the environment when it starts.
        parvela::ui::PrepareWebEngineSandbox();
    } else {
        // Chromium's sandbox cannot run in the test environment, and there is no GPU offscreen.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    }
    // Qt WebEngine requires context sharing to be set before the QApplication is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (asAPerson)
        return openBrowserAsAPerson(QString::fromLocal8Bit(argv[2]));
    WebBrowserTest test;
    // In this path argv never holds "--as-a-person", so Qt Test parses the normal test arguments.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webbrowser.moc"
