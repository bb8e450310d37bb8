/*
 * Builds a form out of a LayoutTree of groups and items, where each item name maps to a widget the
 * caller registered. m_own holds the groups and items added in code, while m_tree is what is
 * actually shown; a loaded or customised layout replaces m_tree. Every change rebuilds the whole
 * body. Before each rebuild, the registered controls are moved into the hidden m_parking widget,
 * so deleting the old body never deletes them, and only the controls of shown items are placed
 * again.
 */
#include "platform/ui/LayoutControl.h"

#include "platform/ui/LayoutCustomizeDialog.h"
#include "platform/ui/LayoutStore.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>

namespace parvela::ui {

namespace {

// A scrolling area that asks for the whole of what it holds and gives way down to a few rows when
// its window has less room.
class FittingScrollArea : public QScrollArea {
public:
    FittingScrollArea()
    {
        setObjectName(QStringLiteral("ScrollingGroups"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab goes from field to field through it; the wheel and the keys its fields leave unused
        // still scroll it.
        setFocusPolicy(Qt::NoFocus);
        // The groups of a scrolling run are stacked in a vertical layout inside this one widget.
        auto *inner = new QWidget;
        auto *column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        setWidget(inner);
    }
    void add(QWidget *group) { widget()->layout()->addWidget(group); }
    QSize sizeHint() const override
    {
        // The hint asks for the whole content plus the scroll bar's width, so nothing is clipped
        // when the bar appears.
        return widget()->sizeHint() + QSize(verticalScrollBar()->sizeHint().width(), 0);
    }
    QSize minimumSizeHint() const override
    {
        const QSize inner = widget()->minimumSizeHint();
        // The minimum height is capped at 120: content needing 400 may shrink to 120, while
        // content needing 80 stays at 80.
        return {inner.width() + verticalScrollBar()->sizeHint().width(), std::min(inner.height(), MinimumHeight)};
    }

private:
    static constexpr int MinimumHeight = 120;
};

} // namespace

LayoutControl::LayoutControl(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The parking widget stays hidden, and it holds the registered controls while they are not
    // placed in the form.
    m_parking = new QWidget(this);
    m_parking->hide();
    rebuild();
}

bool LayoutControl::addGroup(const QString &name, const QString &caption, LayoutArrangement arrangement,
                             const QString &parent)
{
    // When m_own refuses the group, m_tree is left untouched and false is returned.
    if (!m_own.addGroup(name, caption, arrangement, parent))
        return false;
    // The group also goes into the shown tree, so it appears without a layout being loaded.
    m_tree.addGroup(name, caption, arrangement, parent);
    rebuild();
    return true;
}

bool LayoutControl::addItem(const QString &name, const QString &caption, QWidget *control, const QString &parent)
{
    // A null control is refused before m_own is asked.
    if (!control || !m_own.addItem(name, caption, parent))
        return false;
    m_tree.addItem(name, caption, parent);
    // The control is registered by item name; each rebuild finds it there.
    m_controls.insert(name, control);
    rebuild();
    return true;
}

void LayoutControl::setLayoutTree(const LayoutTree &tree)
{
    m_tree = tree;
    rebuild();
}

bool LayoutControl::loadLayout(const QString &path, const LayoutStore &store)
{
    // If the file cannot be read, the layout shown stays as it was.
    const std::optional<LayoutSections> sections = store.read(path);
    if (!sections)
        return false;
    // The file's sections are laid over the tree built in code, not over the tree shown now.
    setLayoutTree(m_own.overlaidWith(*sections));
    return true;
}

bool LayoutControl::customize(const QString &path, const LayoutStore &store, const DialogRunner &runner, QString *error)
{
    // A locked layout file returns false before any dialog is shown.
    if (isLayoutFileLocked(path))
        return false;
    LayoutCustomizeDialog dialog(m_tree, this);
    // A runner, when given, decides acceptance in place of exec.
    const bool accepted = runner ? runner(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    // The accepted tree is shown before it is written, so it stays shown even when the write fails
    // and false is returned with the error.
    setLayoutTree(dialog.tree());
    return store.write(path, m_tree.toSections(), error);
}

QStringList LayoutControl::shownItems() const
{
    QStringList names;
    // The names come in tree order; an item counts as shown only when its control was placed,
    // meaning its parent is no longer the parking widget.
    for (const QString &name : m_tree.itemNames()) {
        const QWidget *control = m_controls.value(name);
        if (control && control->parentWidget() != m_parking)
            names << name;
    }
    return names;
}

void LayoutControl::makeItemVisible(const QString &name)
{
    QWidget *control = m_controls.value(name);
    // Walking up from the control, every ancestor that is a page of a QTabWidget (a child of its
    // QStackedWidget) is made current, which opens nested tabs too. An unknown name gives a null
    // control, and nothing changes.
    for (QWidget *w = control; w && w != this; w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs)
            tabs->setCurrentWidget(w);
    }
}

void LayoutControl::rebuild()
{
    for (const QPointer<QWidget> &control : std::as_const(m_controls)) {
        // The QPointer check skips controls that were deleted elsewhere.
        if (control) {
            control->setParent(m_parking);
            control->hide();
        }
    }
    // Deleting the body also deletes the labels it held, so their map is cleared.
    delete m_body;
    m_labels.clear();
    // The root is built unframed; its items and groups go straight into the body.
    m_body = buildGroup(m_tree.root(), false);
    m_layout->addWidget(m_body);
}

QWidget *LayoutControl::buildGroup(const LayoutNode &group, bool framed)
{
    // Hidden and dormant children are left out, so their controls stay parked.
    auto shown = [](const LayoutNode &node) { return !node.hidden && !node.dormant; };
    if (group.arrangement == LayoutArrangement::Tabs) {
        auto *tabs = new QTabWidget;
        tabs->setObjectName(group.name);
        for (const LayoutNode &child : group.children) {
            if (!shown(child))
                continue;
            QWidget *page = nullptr;
            if (child.isGroup()) {
                // A group that becomes a tab is built unframed, because the tab already shows its
                // caption.
                page = buildGroup(child, false);
            } else {
                // An item on a tab gets a page of its own with a grid layout.
                page = new QWidget;
                new QGridLayout(page);
                addItemTo(page, child);
            }
            tabs->addTab(page, child.caption);
        }
        return tabs;
    }
    QWidget *container = framed ? new QGroupBox(group.caption) : new QWidget;
    container->setObjectName(group.name);
    if (group.arrangement == LayoutArrangement::Horizontal)
        new QHBoxLayout(container);
    else
        new QGridLayout(container);
    // Only the window's own body keeps a margin round it; inner groups line up with their neighbours.
    if (!framed && &group != &m_tree.root())
        container->layout()->setContentsMargins(0, 0, 0, 0);
    FittingScrollArea *scrolling = nullptr;
    for (const LayoutNode &child : group.children) {
        if (!shown(child))
            continue;
        // Only top-level groups named with setScrollingGroup scroll.
        const bool scrolls = &group == &m_tree.root() && child.isGroup() && m_scrolling.contains(child.name);
        // Any child that does not scroll ends the run. For example, root children A (scrolling), B
        // (scrolling), C and D (scrolling) put A and B in one scroll area, then C, then D in a new
        // scroll area.
        if (!scrolls)
            scrolling = nullptr;
        if (child.isGroup()) {
            // A group without a caption only arranges its items; one with a caption is framed.
            QWidget *inner = buildGroup(child, !child.caption.isEmpty());
            if (scrolls && scrolling) {
                scrolling->add(inner);
                continue;
            }
            if (scrolls) {
                scrolling = new FittingScrollArea;
                scrolling->add(inner);
                inner = scrolling;
            }
            if (auto *grid = qobject_cast<QGridLayout *>(container->layout()))
                grid->addWidget(inner, grid->rowCount(), 0, 1, 2);
            else
                container->layout()->addWidget(inner);
        } else {
            addItemTo(container, child);
        }
    }
    if (auto *grid = qobject_cast<QGridLayout *>(container->layout())) {
        // An empty stretching row after the last one takes the spare height, so the rows stay at
        // the top.
        grid->setRowStretch(grid->rowCount(), 1);
        grid->setColumnStretch(1, 1);   // captions take their width, controls the rest
    }
    return container;
}

// The item's caption and its control, on a row of its own in a grid, or side by side in a row.
void LayoutControl::addItemTo(QWidget *container, const LayoutNode &item)
{
    QWidget *control = m_controls.value(item.name);
    // An item without a registered control adds nothing, not even its caption.
    if (!control)
        return;
    QLabel *label = nullptr;
    if (!item.caption.isEmpty()) {
        label = new QLabel(item.caption);
        label->setObjectName(item.name + QStringLiteral("Caption"));
        // The buddy lets the caption's mnemonic move focus to the control.
        label->setBuddy(control);
        m_labels.insert(item.name, label);
    }
    // A control of a set width keeps it, at the start of its place.
    const Qt::Alignment alignment = control->maximumWidth() < QWIDGETSIZE_MAX ? Qt::AlignLeft : Qt::Alignment();
    Qt::Alignment labelAlignment;
    // A caption row is used only when the item has a caption.
    if (const QWidget *captionRow = m_captionRows.value(item.name); label && captionRow) {
        // As tall as that row and at the top: its text is centred on the row as on any other.
        label->setFixedHeight(captionRow->sizeHint().height());
        labelAlignment = Qt::AlignTop;
    }
    if (auto *grid = qobject_cast<QGridLayout *>(container->layout())) {
        const int row = grid->rowCount();
        if (label) {
            grid->addWidget(label, row, 0, labelAlignment);
            grid->addWidget(control, row, 1, alignment);
        } else {
            // An item without a caption spans both columns.
            grid->addWidget(control, row, 0, 1, 2, alignment);
        }
    } else if (auto *side = qobject_cast<QBoxLayout *>(container->layout())) {
        if (label)
            side->addWidget(label, 0, labelAlignment);
        // In a box layout, the control is added without the alignment used in grids.
        side->addWidget(control);
    }
    // The control is shown because parking hid it.
    control->show();
}

void LayoutControl::setScrollingGroup(const QString &name)
{
    // Naming the same group again changes nothing, apart from the rebuild.
    m_scrolling.insert(name);
    rebuild();
}

void LayoutControl::setCaptionRow(const QString &item, QWidget *row)
{
    m_captionRows.insert(item, row);
    rebuild();
}

QString LayoutControl::captionOf(const QWidget *editor) const
{
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const QWidget *control = it.value();
        // Matches the control that is the editor itself or one of its ancestors; a null editor
        // matches nothing and gives an empty caption.
        if (!editor || !control || (control != editor && !control->isAncestorOf(editor)))
            continue;
        const LayoutNode *item = m_tree.find(it.key());
        QString caption = item ? item->caption : QString();
        // Every "&" not followed by another "&" is removed, which turns "&&" into "&". For
        // example, "&Precio && IVA:" becomes "Precio & IVA" once the trailing colon is chopped.
        caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        caption = caption.trimmed();
        if (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        return caption.trimmed();
    }
    return {};
}

} // namespace parvela::ui
