#pragma once

#include <QFrame>
#include <QString>
#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace parvela::ui {

// One group of a ribbon page: large buttons in runs separated by dividers, its title below.
class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    RibbonGroup(const QString &title, QWidget *parent = nullptr);

    // A large button bound to the action: its icon, its caption under it, enabled and visible
    // as the action is.
    QToolButton *addLargeButton(QAction *action);
    // Any other control (a box, a small bar), beside the buttons.
    void addWidget(QWidget *widget);
    // The next button begins a new run, after a divider.
    void beginRun();

    QString sourceTitle() const { return m_sourceTitle; }
    void setTitle(const QString &title);

private:
    void placeDivider();

    QString m_sourceTitle;
    QHBoxLayout *m_buttons;
    QLabel *m_title;
    bool m_dividerPending = false;
};

// A ribbon page: its groups side by side.
class RibbonPage : public QWidget {
    Q_OBJECT
public:
    explicit RibbonPage(QWidget *parent = nullptr);
    RibbonGroup *addGroup(const QString &title);
    QList<RibbonGroup *> groups() const { return m_groups; }

private:
    QHBoxLayout *m_layout;
    QList<RibbonGroup *> m_groups;
};

// The ribbon: an application button with its menu at the left of the tabs, one page per tab,
// and a quick-access bar at the right of the tabs. Titles are given in the program's own
// language and kept, so that retranslate() can show them in another.
class RibbonBar : public QWidget {
    Q_OBJECT
public:
    explicit RibbonBar(QWidget *parent = nullptr);

    RibbonPage *addPage(const QString &title);
    int pageCount() const;
    RibbonPage *page(int index) const;
    QString pageTitle(int index) const;
    void setCurrentPage(int index);
    int currentPage() const;
    // Pages shown only in a context (a table under the caret) are hidden outside it.
    void setPageVisible(int index, bool visible);
    bool isPageVisible(int index) const;
    // A new title in the program's own language, shown through the last translation.
    void setPageTitle(int index, const QString &title);

    QToolButton *applicationButton() const { return m_applicationButton; }
    QMenu *applicationMenu() const { return m_applicationMenu; }
    QToolBar *quickAccessBar() const { return m_quickAccess; }

    // Shows every page and group title through the translation.
    void retranslate(const std::function<QString(const QString &)> &translate);

    // A caption of several words broken into two lines near its middle, as large buttons show it.
    static QString twoLineCaption(const QString &caption);

signals:
    void currentPageChanged(int index);

private:
    std::function<QString(const QString &)> m_translate;
    QTabWidget *m_tabs;
    QToolButton *m_applicationButton;
    QMenu *m_applicationMenu;
    QToolBar *m_quickAccess;
    QStringList m_sourceTitles;
};

} // namespace parvela::ui
