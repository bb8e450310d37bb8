/*
 * Builds a ribbon from a tab widget: each tab is a RibbonPage holding a row of RibbonGroups, and
 * each group is a row of large buttons with a title under them. A group places a divider only when
 * a run was begun and a widget follows earlier ones. The bar keeps each page's untranslated title,
 * so retranslate can redo the tab and group titles; setPageTitle then uses the same translator.
 * Every part carries a ribbonRole property for the skins' style sheets.
 */
#include "platform/ui/RibbonBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace parvela::ui {

namespace {
constexpr int LargeIconSize = 32;
constexpr int LargeButtonMinimumWidth = 56;

// Style sheets of the skins address the ribbon's parts by this property.
void setRole(QWidget *widget, const char *role)
{
    widget->setProperty("ribbonRole", QString::fromLatin1(role));
}
} // namespace

RibbonGroup::RibbonGroup(const QString &title, QWidget *parent)
    : QFrame(parent), m_sourceTitle(title)
{
    setRole(this, "group");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(0);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(2);
    column->addLayout(m_buttons, 1);
    m_title = new QLabel(title, this);
    m_title->setAlignment(Qt::AlignCenter);
    setRole(m_title, "groupTitle");
    column->addWidget(m_title);
}

void RibbonGroup::placeDivider()
{
    // Only a begun run with widgets already in the row gets a divider, so beginRun before the
    // first button, or twice in a row, adds at most one.
    if (m_dividerPending && m_buttons->count() > 0) {
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::VLine);
        divider->setFrameShadow(QFrame::Sunken);
        setRole(divider, "divider");
        m_buttons->addWidget(divider);
    }
    // The flag is cleared even when no divider was placed, so a run begun on an empty group adds
    // no divider later.
    m_dividerPending = false;
}

void RibbonGroup::addWidget(QWidget *widget)
{
    placeDivider();
    widget->setParent(this);
    m_buttons->addWidget(widget, 0, Qt::AlignVCenter);
}

namespace {
// A large button as wide as its caption needs, and never below the common width.
class LargeButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override
    {
        const QSize hint = QToolButton::sizeHint();
        // A caption's own width is kept when wider: a 70-pixel hint stays 70, while a 40-pixel one
        // becomes 56.
        return {std::max(hint.width(), LargeButtonMinimumWidth), hint.height()};
    }
};
} // namespace

QToolButton *RibbonGroup::addLargeButton(QAction *action)
{
    placeDivider();
    auto *button = new LargeButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(LargeIconSize, LargeIconSize));
    button->setAutoRaise(true);
    // Never narrower than its caption: a squeezed button would cut its words short.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    setRole(button, "largeButton");
    m_buttons->addWidget(button, 0, Qt::AlignTop);
    return button;
}

void RibbonGroup::beginRun()
{
    m_dividerPending = true;
}

void RibbonGroup::setTitle(const QString &title)
{
    m_title->setText(title);
}

RibbonPage::RibbonPage(QWidget *parent) : QWidget(parent)
{
    setRole(this, "page");
    setAttribute(Qt::WA_StyledBackground);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(0);
    // The trailing stretch takes the spare width, keeping the groups packed at the left.
    m_layout->addStretch(1);
}

RibbonGroup *RibbonPage::addGroup(const QString &title)
{
    auto *group = new RibbonGroup(title, this);
    // count() - 1 is the stretch's index, so each group goes just before it, in the order added.
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.append(group);
    return group;
}

RibbonBar::RibbonBar(QWidget *parent) : QWidget(parent)
{
    setRole(this, "bar");
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &RibbonBar::currentPageChanged);

    m_applicationButton = new QToolButton(this);
    m_applicationButton->setText(QStringLiteral("..."));
    m_applicationButton->setPopupMode(QToolButton::InstantPopup);
    m_applicationButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setRole(m_applicationButton, "applicationButton");
    m_applicationMenu = new QMenu(m_applicationButton);
    m_applicationButton->setMenu(m_applicationMenu);
    m_tabs->setCornerWidget(m_applicationButton, Qt::TopLeftCorner);

    m_quickAccess = new QToolBar(this);
    m_quickAccess->setIconSize(QSize(16, 16));
    setRole(m_quickAccess, "quickAccess");
    m_tabs->setCornerWidget(m_quickAccess, Qt::TopRightCorner);

    // Fixed height: the bar takes only its size hint vertically and leaves the spare room to the
    // widget below it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

RibbonPage *RibbonBar::addPage(const QString &title)
{
    auto *page = new RibbonPage(m_tabs);
    m_tabs->addTab(page, title);
    m_sourceTitles.append(title);
    return page;
}

int RibbonBar::pageCount() const
{
    return m_tabs->count();
}

RibbonPage *RibbonBar::page(int index) const
{
    return qobject_cast<RibbonPage *>(m_tabs->widget(index));
}

QString RibbonBar::pageTitle(int index) const
{
    return m_tabs->tabText(index);
}

void RibbonBar::setCurrentPage(int index)
{
    m_tabs->setCurrentIndex(index);
}

int RibbonBar::currentPage() const
{
    return m_tabs->currentIndex();
}

void RibbonBar::setPageVisible(int index, bool visible)
{
    m_tabs->setTabVisible(index, visible);
}

bool RibbonBar::isPageVisible(int index) const
{
    return m_tabs->isTabVisible(index);
}

void RibbonBar::setPageTitle(int index, const QString &title)
{
    // The source title is kept so that a later retranslate can translate it; the index must name
    // an existing page.
    m_sourceTitles[index] = title;
    // Until retranslate has given a translator, the title shows as given.
    m_tabs->setTabText(index, m_translate ? m_translate(title) : title);
}

void RibbonBar::retranslate(const std::function<QString(const QString &)> &translate)
{
    m_translate = translate;
    for (int i = 0; i < m_tabs->count(); ++i) {
        m_tabs->setTabText(i, translate(m_sourceTitles.at(i)));
        // page(i) casts the tab back to RibbonPage, so every tab must have come from addPage.
        for (RibbonGroup *group : page(i)->groups())
            group->setTitle(translate(group->sourceTitle()));
    }
}

QString RibbonBar::twoLineCaption(const QString &caption)
{
    const QString text = caption.trimmed();
    // Splits at the space nearest the middle, and ties keep the earlier space. "Ancho de página"
    // has 15 characters and middle 7, with spaces at 5 and 8; 8 is nearer, giving "Ancho de" over
    // "página".
    const int middle = text.size() / 2;
    int best = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    }
    // Captions under 12 characters, or with no space, stay on one line; "Opciones" is an example.
    if (best < 0 || text.size() < 12)
        return text;
    return text.left(best) + QLatin1Char('\n') + text.mid(best + 1);
}

} // namespace parvela::ui
