#pragma once

#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QTabWidget;
class QToolBar;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineView;

// One browser tab: a web view that fills it.
class TQvWebTab : public QWidget {
    Q_OBJECT
public:
    // newTab makes the tab a page opens a window in, and gives its page.
    TQvWebTab(std::function<QWebEnginePage *()> newTab, QWidget *parent);
    QWebEngineView *browser() const { return m_browser; }

private:
    QWebEngineView *m_browser;
};

// The small tabbed web browser: tabs with a last "new tab" page, an address box with the maker's
// site in its list, back, forward, reload, stop, home and print, a status text and a progress bar.
// It shows web pages and local files only; a download asks where to save. Freed when closed.
class TFormQvIEMain : public QWidget {
    Q_OBJECT
public:
    explicit TFormQvIEMain(QWidget *owner = nullptr);

    // The file a download is saved to, asked of the user (empty: not saved). Tests answer it.
    using SaveAsk = std::function<QString(QWidget *parent, const QString &suggested)>;
    static void setSaveAsk(SaveAsk ask);

    // The page title fitted for a tab (at least and under 150 pixels) or made a window caption.
    QString FormatBrowserTitle(const QString &title, bool tabMode) const;
    // Goes to the address box's text in the current tab, when there is one the window may show.
    void NavigateCurrentUrl();
    // Sets the address box's text, which takes the current tab there.
    void setAddress(const QString &address);

    QWebEngineView *CurrentBrowser() const { return m_currentBrowser; }
    QTabWidget *pageControl() const { return m_pages; }
    int browserTabCount() const;

    static const QString HomePage;
    static const QString MakerSite;

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildBar();
    void addBrowserTab();
    void ActivateBrowserTab(int index);
    void pageChanging(int index);
    void closeTab(int index);
    void addressChanged(const QString &text);
    void showAddress(const QUrl &url);
    void updateCommands();
    void titleChanged(QWebEngineView *browser, const QString &title);
    void progressChanged(QWebEngineView *browser, int progress);
    void loadFinished(QWebEngineView *browser);
    void statusText(QWebEngineView *browser, const QString &text);
    void printPage();
    void download(QWebEngineDownloadRequest *request);
    void retranslate();

    QToolBar *m_bar = nullptr;
    QComboBox *m_address = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_newTab = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_sandboxNotice = nullptr;   // only while the engine runs without its sandbox
    QProgressBar *m_progress = nullptr;
    QWebEngineView *m_currentBrowser = nullptr;
    QString m_currentUrl;
    bool m_addressNavigates = true;
    bool m_closingTab = false;
    bool m_activating = false;
};

// The web window owned by the main window (the ribbon's "Explorador de internet").
QWidget *CreateFormQvIEMain(QWidget *owner);
// Sets the text of the web window's address box, which takes it there.
void SetWebAddress(QWidget *webWindow, const QString &address);
