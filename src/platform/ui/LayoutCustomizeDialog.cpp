/*
 * Shows a copy of a layout tree as a tree of rows that can be ticked and renamed, and edits that
 * copy as the user works the rows, buttons and combo boxes. Each row keeps its node's name under
 * NameRole, so every handler maps the selected row back to a node of m_tree and applies one
 * LayoutTree operation to it. Structural changes (moves, new or removed groups) are followed by
 * refresh(), which rebuilds every row from m_tree and restores the selection. Ticks and caption
 * edits go straight into m_tree without a rebuild, and the edited copy is read through tree().
 */
#include "platform/ui/LayoutCustomizeDialog.h"

#include "platform/text/Translate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace parvela::ui {

using parvela::text::translate;

namespace {
// Row data slot for the node's name, kept apart from the row's text, which is the editable
// caption, so renaming a row never changes which node it stands for.
constexpr int NameRole = Qt::UserRole;
}

LayoutCustomizeDialog::LayoutCustomizeDialog(const LayoutTree &tree, QWidget *parent) : QDialog(parent), m_tree(tree)
{
    setObjectName(QStringLiteral("LayoutCustomizeDialog"));
    setWindowTitle(translate(QStringLiteral("Personalizar diseño")));

    m_treeWidget = new QTreeWidget;
    m_treeWidget->setHeaderHidden(true);
    m_treeWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    // itemChanged fires both for a tick change and for a finished caption edit on any row;
    // nodeEdited writes both fields back.
    connect(m_treeWidget, &QTreeWidget::itemChanged, this, &LayoutCustomizeDialog::nodeEdited);
    connect(m_treeWidget, &QTreeWidget::itemSelectionChanged, this, &LayoutCustomizeDialog::selectionChanged);

    auto *up = new QPushButton(translate(QStringLiteral("Subir")));
    auto *down = new QPushButton(translate(QStringLiteral("Bajar")));
    auto *newGroup = new QPushButton(translate(QStringLiteral("Nuevo grupo")));
    m_removeGroup = new QPushButton(translate(QStringLiteral("Quitar grupo")));
    connect(up, &QPushButton::clicked, this, [this] { moveSelected(true); });
    connect(down, &QPushButton::clicked, this, [this] { moveSelected(false); });
    connect(newGroup, &QPushButton::clicked, this, &LayoutCustomizeDialog::addGroup);
    connect(m_removeGroup, &QPushButton::clicked, this, &LayoutCustomizeDialog::removeGroup);

    m_groups = new QComboBox;
    m_moveToGroup = new QPushButton(translate(QStringLiteral("Mover")));
    connect(m_moveToGroup, &QPushButton::clicked, this, &LayoutCustomizeDialog::moveSelectedToGroup);
    m_arrangement = new QComboBox;
    m_arrangement->addItem(translate(QStringLiteral("En vertical")), int(LayoutArrangement::Vertical));
    m_arrangement->addItem(translate(QStringLiteral("En horizontal")), int(LayoutArrangement::Horizontal));
    m_arrangement->addItem(translate(QStringLiteral("En pestañas")), int(LayoutArrangement::Tabs));
    // activated is emitted only for the user's own choice, so the setCurrentIndex in
    // selectionChanged, which syncs the combo to the selected group, writes no arrangement back.
    connect(m_arrangement, &QComboBox::activated, this, &LayoutCustomizeDialog::arrangementChosen);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {up, down, newGroup, m_removeGroup})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *options = new QGridLayout;
    options->addWidget(new QLabel(translate(QStringLiteral("Mover al grupo:"))), 0, 0);
    options->addWidget(m_groups, 0, 1);
    options->addWidget(m_moveToGroup, 0, 2);
    options->addWidget(new QLabel(translate(QStringLiteral("Disposición:"))), 1, 0);
    options->addWidget(m_arrangement, 1, 1);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Ok)->setText(translate(QStringLiteral("Aceptar")));
    box->button(QDialogButtonBox::Cancel)->setText(translate(QStringLiteral("Cancelar")));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(m_treeWidget, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(options);
    layout->addWidget(box);
    resize(420, 420);
    // Fills the rows and the group list from the copied tree and sets the buttons for an empty
    // selection.
    refresh();
}

void LayoutCustomizeDialog::refresh()
{
    // Taken before the rows are cleared, so the same node can be selected again after the rebuild,
    // for example after moving it up.
    const QString selected = selectedName();
    {
        // Blocks itemChanged while setText and setCheckState fill the new rows, which would
        // otherwise call nodeEdited for every row. It also blocks itemSelectionChanged during
        // clear, which is why selectionChanged is called explicitly at the end.
        const QSignalBlocker blocker(m_treeWidget);
        m_treeWidget->clear();
        // The root itself gets no row; its children are the top-level rows.
        for (const LayoutNode &child : m_tree.root().children)
            addNode(nullptr, child);
        m_treeWidget->expandAll();
    }
    m_groups->clear();
    for (const QString &name : m_tree.groupNames()) {
        // groupNames lists the root first, so the root is offered as a move target too; a group
        // without a caption is listed by its name, while the item data is always the name.
        const QString caption = m_tree.find(name)->caption;
        m_groups->addItem(caption.isEmpty() ? name : caption, name);
    }
    select(selected);
    selectionChanged();
}

void LayoutCustomizeDialog::addNode(QTreeWidgetItem *parentItem, const LayoutNode &node)
{
    // Nodes marked dormant by the stored layout get no row and so can never be selected here.
    if (node.dormant)
        return;
    auto *item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(m_treeWidget);
    item->setText(0, node.caption);
    item->setData(0, NameRole, node.name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(0, node.hidden ? Qt::Unchecked : Qt::Checked);
    // Groups are shown in bold and hold their children's rows.
    if (node.isGroup()) {
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
        for (const LayoutNode &child : node.children)
            addNode(item, child);
    }
}

QString LayoutCustomizeDialog::selectedName() const
{
    const QList<QTreeWidgetItem *> items = m_treeWidget->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(0, NameRole).toString();
}

void LayoutCustomizeDialog::select(const QString &name)
{
    // Walks all rows depth first; the first row with the name becomes current, which in single
    // selection also selects it and, through itemSelectionChanged, updates the buttons. An unknown
    // name leaves the selection as it is.
    for (QTreeWidgetItemIterator it(m_treeWidget); *it; ++it) {
        if ((*it)->data(0, NameRole).toString() == name) {
            m_treeWidget->setCurrentItem(*it);
            return;
        }
    }
}

void LayoutCustomizeDialog::nodeEdited(QTreeWidgetItem *item)
{
    const QString name = item->data(0, NameRole).toString();
    // Both the tick and the text are written back on every change, whichever one changed; no
    // refresh follows, since the row already shows the edit.
    m_tree.setHidden(name, item->checkState(0) == Qt::Unchecked);
    m_tree.setCaption(name, item->text(0));
}

void LayoutCustomizeDialog::selectionChanged()
{
    const LayoutNode *node = m_tree.find(selectedName());
    m_moveToGroup->setEnabled(node != nullptr);
    // Only groups the user created can be removed; the window's own groups stay.
    m_removeGroup->setEnabled(node && node->isGroup() && node->userGroup);
    m_arrangement->setEnabled(node && node->isGroup());
    // For an item the arrangement combo keeps its last value, disabled.
    if (node && node->isGroup())
        m_arrangement->setCurrentIndex(m_arrangement->findData(int(node->arrangement)));
}

void LayoutCustomizeDialog::moveSelected(bool up)
{
    const QString name = selectedName();
    // Rebuilds only when something moved; refresh then selects the moved node again by its name.
    if (up ? m_tree.moveUp(name) : m_tree.moveDown(name))
        refresh();
}

void LayoutCustomizeDialog::moveSelectedToGroup()
{
    // Refused, with no rebuild, for the root, for the node itself as target and for a target
    // inside it; otherwise the node goes to the end of the chosen group.
    if (m_tree.moveInto(selectedName(), m_groups->currentData().toString()))
        refresh();
}

void LayoutCustomizeDialog::addGroup()
{
    // The new group goes at the end of the root; selecting it after the rebuild lets the user
    // rename or move it at once.
    const QString name = m_tree.addUserGroup(translate(QStringLiteral("Nuevo grupo")));
    refresh();
    select(name);
}

void LayoutCustomizeDialog::removeGroup()
{
    // The group's children take its place in its parent, in their order.
    if (m_tree.removeUserGroup(selectedName()))
        refresh();
}

void LayoutCustomizeDialog::arrangementChosen(int index)
{
    // Applied straight to the tree; no row changes, so no refresh is needed.
    m_tree.setArrangement(selectedName(), LayoutArrangement(m_arrangement->itemData(index).toInt()));
}

} // namespace parvela::ui
