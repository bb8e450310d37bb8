#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace parvela::ui {

// How a group places its children: one under the other, side by side, or one tab each.
enum class LayoutArrangement { Vertical, Horizontal, Tabs };

// One node of a record window's layout: a named item (a caption and the control beside it) or a
// named group of nodes.
struct LayoutNode {
    enum class Kind { Item, Group };

    QString name;
    Kind kind = Kind::Item;
    QString caption;
    bool hidden = false;
    // Groups only.
    LayoutArrangement arrangement = LayoutArrangement::Vertical;
    bool userGroup = false;      // made by a customisation, not by the window itself
    QList<LayoutNode> children;
    // An item a stored layout names but the window does not have (any more): kept in its place and
    // written back, never shown.
    bool dormant = false;

    bool isGroup() const { return kind == Kind::Group; }
};

// The sections of a stored layout, in order, each with its keys and values in order.
struct LayoutSection {
    QString name;
    QList<QPair<QString, QString>> entries;
    QString value(const QString &key) const;
};
using LayoutSections = QList<LayoutSection>;

// A whole layout: the root group and everything under it, with the edits a customisation makes.
// Names are unique in a tree; the root cannot be moved, hidden or removed.
class LayoutTree {
public:
    explicit LayoutTree(const QString &rootName = QStringLiteral("dxLayoutControlGroup_Root"));

    const LayoutNode &root() const { return m_root; }
    const LayoutNode *find(const QString &name) const;
    // The group that holds the node, or null for the root and unknown names.
    const LayoutNode *parentOf(const QString &name) const;
    QStringList groupNames() const;
    // Items that may be shown (not dormant), in depth-first order.
    QStringList itemNames() const;

    // Building (the window's own layout). A missing parent name means the root. False when the
    // name is taken or the parent is no group.
    bool addGroup(const QString &name, const QString &caption, LayoutArrangement arrangement,
                  const QString &parent = QString());
    bool addItem(const QString &name, const QString &caption, const QString &parent = QString());

    // Customisation.
    bool setHidden(const QString &name, bool hidden);
    bool setCaption(const QString &name, const QString &caption);
    bool setArrangement(const QString &group, LayoutArrangement arrangement);
    // Swaps the node with the previous or next sibling that is not dormant.
    bool moveUp(const QString &name);
    bool moveDown(const QString &name);
    // Moves the node to the end of another group (never into itself or below itself).
    bool moveInto(const QString &name, const QString &group);
    // A new, empty group at the end of the root; returns its name.
    QString addUserGroup(const QString &caption);
    // Removes a group made by a customisation; its children go to its parent in its place.
    bool removeUserGroup(const QString &name);

    // The stored form, and back. Reading lays the stored layout over this tree (the window's own):
    // stored groups and items keep their stored place, caption and visibility; the window's nodes
    // that the file does not name keep their own place; stored items the window lacks stay dormant.
    LayoutSections toSections() const;
    LayoutTree overlaidWith(const LayoutSections &sections) const;

    bool operator==(const LayoutTree &other) const;

private:
    LayoutNode *findMutable(const QString &name);
    LayoutNode *parentOfMutable(const QString &name);
    bool move(const QString &name, int step);

    LayoutNode m_root;
};

} // namespace parvela::ui
