#pragma once

#include "platform/ui/LayoutTree.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace parvela::ui {

// The customisation of a record window's layout: every group and item in a tree, where the user
// hides (unticks), renames (edits the caption), reorders (up, down), regroups (moves into another
// group, new groups) and arranges groups (vertical, horizontal, tabs).
class LayoutCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit LayoutCustomizeDialog(const LayoutTree &tree, QWidget *parent = nullptr);

    // The layout as edited so far; edits made here show in the dialog at once.
    const LayoutTree &tree() const { return m_tree; }
    LayoutTree &tree() { return m_tree; }
    void refresh();

    // The node selected in the tree, and selecting one.
    QString selectedName() const;
    void select(const QString &name);

    QTreeWidget *treeWidget() const { return m_treeWidget; }

private:
    void addNode(QTreeWidgetItem *parentItem, const LayoutNode &node);
    void nodeEdited(QTreeWidgetItem *item);
    void selectionChanged();
    void moveSelected(bool up);
    void moveSelectedToGroup();
    void addGroup();
    void removeGroup();
    void arrangementChosen(int index);

    LayoutTree m_tree;
    QTreeWidget *m_treeWidget = nullptr;
    QComboBox *m_groups = nullptr;
    QComboBox *m_arrangement = nullptr;
    QPushButton *m_moveToGroup = nullptr;
    QPushButton *m_removeGroup = nullptr;
};

} // namespace parvela::ui
