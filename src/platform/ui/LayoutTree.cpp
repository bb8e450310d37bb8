/*
 * Keeps a record window's layout as a tree of named nodes under a root group, with the edits a
 * customisation needs: adding, hiding, renaming, reordering, regrouping and arranging. Every
 * lookup goes by name through a depth-first walk (visit), and addGroup and addItem refuse a name
 * already in the tree. toSections turns the tree into sections, one per node. overlaidWith
 * rebuilds a tree from such sections laid over this one, keeping stored nodes the window lacks as
 * dormant so they survive a later write.
 */
#include "platform/ui/LayoutTree.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace parvela::ui {

namespace {

// Name of the head section, which records the root's name and a format version and must be present
// for a stored layout to apply.
const QString HeadSection = QStringLiteral("Layout");

QString arrangementText(LayoutArrangement arrangement)
{
    switch (arrangement) {
    case LayoutArrangement::Horizontal: return QStringLiteral("Horizontal");
    case LayoutArrangement::Tabs: return QStringLiteral("Tabs");
    case LayoutArrangement::Vertical: break;
    }
    // Vertical, and any value the switch does not name, is written as "Vertical".
    return QStringLiteral("Vertical");
}

// Case-insensitive; empty or unknown text gives otherwise, so "tabs" gives Tabs and "Grid" gives
// otherwise.
LayoutArrangement arrangementFrom(const QString &text, LayoutArrangement otherwise)
{
    if (text.compare(QLatin1String("Horizontal"), Qt::CaseInsensitive) == 0)
        return LayoutArrangement::Horizontal;
    if (text.compare(QLatin1String("Tabs"), Qt::CaseInsensitive) == 0)
        return LayoutArrangement::Tabs;
    if (text.compare(QLatin1String("Vertical"), Qt::CaseInsensitive) == 0)
        return LayoutArrangement::Vertical;
    return otherwise;
}

// Tells a missing key from one stored with an empty value, which LayoutSection::value cannot,
// since it returns an empty string for both.
bool hasKey(const LayoutSection &section, const QString &key)
{
    for (const auto &entry : section.entries) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Visits every node below the group, depth first, with the group that holds it.
bool visit(LayoutNode &group, const std::function<bool(LayoutNode &node, LayoutNode &parent)> &visitor)
{
    // Pre-order: the visitor sees a group before anything inside it. A visitor returning true
    // stops the whole walk, and visit then returns true up through every level.
    for (LayoutNode &child : group.children) {
        if (visitor(child, group))
            return true;
        if (child.isGroup() && visit(child, visitor))
            return true;
    }
    return false;
}

// Deep equality of two subtrees, with children compared in order; arrangement and userGroup count
// only for groups.
bool sameNode(const LayoutNode &a, const LayoutNode &b)
{
    if (a.name != b.name || a.kind != b.kind || a.caption != b.caption || a.hidden != b.hidden
        || a.dormant != b.dormant || a.children.size() != b.children.size())
        return false;
    if (a.isGroup() && (a.arrangement != b.arrangement || a.userGroup != b.userGroup))
        return false;
    for (int i = 0; i < a.children.size(); ++i) {
        if (!sameNode(a.children[i], b.children[i]))
            return false;
    }
    return true;
}

// True when the name is anywhere below the group, not counting the group itself; moveInto uses it
// to refuse moving a group into its own descendant.
bool contains(const LayoutNode &group, const QString &name)
{
    for (const LayoutNode &child : group.children) {
        if (child.name == name || (child.isGroup() && contains(child, name)))
            return true;
    }
    return false;
}

} // namespace

// The first entry whose key matches, ignoring case; empty when there is none.
QString LayoutSection::value(const QString &key) const
{
    for (const auto &entry : entries) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

LayoutTree::LayoutTree(const QString &rootName)
{
    m_root.name = rootName;
    m_root.kind = LayoutNode::Kind::Group;
}

LayoutNode *LayoutTree::findMutable(const QString &name)
{
    // visit reaches only nodes below the root, so the root is checked first. Matching is
    // case-sensitive and the first node in depth-first order wins.
    if (name == m_root.name)
        return &m_root;
    LayoutNode *found = nullptr;
    visit(m_root, [&](LayoutNode &node, LayoutNode &) {
        if (node.name == name)
            found = &node;
        return found != nullptr;
    });
    return found;
}

// Null for the root and for unknown names, since visit never passes the root as a node.
LayoutNode *LayoutTree::parentOfMutable(const QString &name)
{
    LayoutNode *found = nullptr;
    visit(m_root, [&](LayoutNode &node, LayoutNode &parent) {
        if (node.name == name)
            found = &parent;
        return found != nullptr;
    });
    return found;
}

const LayoutNode *LayoutTree::find(const QString &name) const
{
    return const_cast<LayoutTree *>(this)->findMutable(name);
}

const LayoutNode *LayoutTree::parentOf(const QString &name) const
{
    return const_cast<LayoutTree *>(this)->parentOfMutable(name);
}

QStringList LayoutTree::groupNames() const
{
    // The root comes first, then every group below it in depth-first order, hidden ones included.
    QStringList names{m_root.name};
    visit(const_cast<LayoutNode &>(m_root), [&](LayoutNode &node, LayoutNode &) {
        if (node.isGroup())
            names << node.name;
        return false;
    });
    return names;
}

QStringList LayoutTree::itemNames() const
{
    QStringList names;
    visit(const_cast<LayoutNode &>(m_root), [&](LayoutNode &node, LayoutNode &) {
        // Hidden items are listed; dormant ones are not.
        if (!node.isGroup() && !node.dormant)
            names << node.name;
        return false;
    });
    return names;
}

bool LayoutTree::addGroup(const QString &name, const QString &caption, LayoutArrangement arrangement,
                          const QString &parent)
{
    // An empty parent means the root. Refused for an empty name, a name already used anywhere in
    // the tree (the root's included), or a parent that is missing or no group; the new group goes
    // after its siblings.
    LayoutNode *target = findMutable(parent.isEmpty() ? m_root.name : parent);
    if (name.isEmpty() || find(name) || !target || !target->isGroup())
        return false;
    LayoutNode group;
    group.name = name;
    group.kind = LayoutNode::Kind::Group;
    group.caption = caption;
    group.arrangement = arrangement;
    target->children.append(group);
    return true;
}

bool LayoutTree::addItem(const QString &name, const QString &caption, const QString &parent)
{
    LayoutNode *target = findMutable(parent.isEmpty() ? m_root.name : parent);
    if (name.isEmpty() || find(name) || !target || !target->isGroup())
        return false;
    LayoutNode item;
    item.name = name;
    item.caption = caption;
    target->children.append(item);
    return true;
}

bool LayoutTree::setHidden(const QString &name, bool hidden)
{
    LayoutNode *node = findMutable(name);
    // The root can be renamed but never hidden.
    if (!node || node == &m_root)
        return false;
    node->hidden = hidden;
    return true;
}

bool LayoutTree::setCaption(const QString &name, const QString &caption)
{
    LayoutNode *node = findMutable(name);
    if (!node)
        return false;
    node->caption = caption;
    return true;
}

bool LayoutTree::setArrangement(const QString &group, LayoutArrangement arrangement)
{
    LayoutNode *node = findMutable(group);
    if (!node || !node->isGroup())
        return false;
    node->arrangement = arrangement;
    return true;
}

bool LayoutTree::move(const QString &name, int step)
{
    LayoutNode *parent = parentOfMutable(name);
    if (!parent)
        return false;
    auto &siblings = parent->children;
    int from = 0;
    // parentOfMutable found the name among these siblings, so this search always stops inside the
    // list.
    while (siblings[from].name != name)
        ++from;
    // Walks past dormant siblings to the nearest other one and swaps with it, leaving dormant
    // nodes in place. Example: [A, d, B] with d dormant, moveDown(A) checks index 1, then swaps 0
    // and 2, giving [B, d, A]. False at either end or when only dormant siblings lie beyond.
    for (int to = from + step; to >= 0 && to < siblings.size(); to += step) {
        if (!siblings[to].dormant) {
            siblings.swapItemsAt(from, to);
            return true;
        }
    }
    return false;
}

bool LayoutTree::moveUp(const QString &name)
{
    return move(name, -1);
}

bool LayoutTree::moveDown(const QString &name)
{
    return move(name, 1);
}

bool LayoutTree::moveInto(const QString &name, const QString &group)
{
    const LayoutNode *node = find(name);
    const LayoutNode *target = find(group);
    // Refuses the root, a target that is missing, no group or the node itself, and a target inside
    // the moved group, which would cut the subtree off from the tree. Moving into the current
    // parent is allowed and sends the node to its end.
    if (!node || node == &m_root || !target || !target->isGroup() || target == node
        || (node->isGroup() && contains(*node, group)))
        return false;
    LayoutNode *parent = parentOfMutable(name);
    LayoutNode moved;
    for (int i = 0; i < parent->children.size(); ++i) {
        if (parent->children[i].name == name) {
            moved = parent->children.takeAt(i);
            break;
        }
    }
    // Looked up again after takeAt shifted the old children list, so a pointer found before may no
    // longer point at the target; the node lands after the group's children.
    findMutable(group)->children.append(moved);
    return true;
}

QString LayoutTree::addUserGroup(const QString &caption)
{
    QString name;
    // Tries GrupoUsuario1, GrupoUsuario2 and so on, and keeps the first name no node has yet.
    for (int n = 1; name.isEmpty() || find(name); ++n)
        name = QStringLiteral("GrupoUsuario%1").arg(n);
    addGroup(name, caption, LayoutArrangement::Vertical);
    // This flag is what lets removeUserGroup, and the dialog's remove button, take the group away
    // again.
    findMutable(name)->userGroup = true;
    return name;
}

bool LayoutTree::removeUserGroup(const QString &name)
{
    const LayoutNode *node = find(name);
    if (!node || !node->isGroup() || !node->userGroup)
        return false;
    LayoutNode *parent = parentOfMutable(name);
    for (int i = 0; i < parent->children.size(); ++i) {
        if (parent->children[i].name == name) {
            const LayoutNode group = parent->children.takeAt(i);
            // Children are spliced in where the group was, in order: [A, G{x, y}, B] becomes [A,
            // x, y, B].
            for (int j = 0; j < group.children.size(); ++j)
                parent->children.insert(i + j, group.children[j]);
            return true;
        }
    }
    return false;
}

LayoutSections LayoutTree::toSections() const
{
    LayoutSections sections;
    // Head section first: the root's name, which overlaidWith checks, and the format version.
    sections.append({HeadSection, {{QStringLiteral("Root"), m_root.name}, {QStringLiteral("Version"), QStringLiteral("1")}}});
    std::function<void(const LayoutNode &)> write = [&](const LayoutNode &node) {
        LayoutSection section{node.name, {}};
        // Each node is written once, in pre-order, dormant nodes included. Neither dormant nor
        // userGroup is written: overlaidWith derives both again from whether the window has the
        // node.
        section.entries.append({QStringLiteral("Kind"), node.isGroup() ? QStringLiteral("Group") : QStringLiteral("Item")});
        section.entries.append({QStringLiteral("Caption"), node.caption});
        section.entries.append({QStringLiteral("Hidden"), node.hidden ? QStringLiteral("1") : QStringLiteral("0")});
        if (node.isGroup()) {
            QStringList children;
            for (const LayoutNode &child : node.children)
                children << child.name;
            section.entries.append({QStringLiteral("Arrangement"), arrangementText(node.arrangement)});
            // Children lists names, not captions, joined by commas; overlaidWith splits and trims
            // them.
            section.entries.append({QStringLiteral("Children"), children.join(QLatin1Char(','))});
        }
        sections.append(section);
        for (const LayoutNode &child : node.children)
            write(child);
    };
    write(m_root);
    return sections;
}

LayoutTree LayoutTree::overlaidWith(const LayoutSections &sections) const
{
    QHash<QString, const LayoutSection *> byName;
    for (const LayoutSection &section : sections) {
        // Section names match ignoring case; when two sections share a name, the first one counts.
        const QString key = section.name.toLower();
        if (!byName.contains(key))
            byName.insert(key, &section);
    }
    const LayoutSection *head = byName.value(HeadSection.toLower());
    const LayoutSection *rootSection = byName.value(m_root.name.toLower());
    // Without a head section naming this root (ignoring case) and a section for the root, the
    // stored layout is ignored and the tree is returned as it is.
    if (!head || head->value(QStringLiteral("Root")).compare(m_root.name, Qt::CaseInsensitive) != 0 || !rootSection)
        return *this;

    LayoutTree result(m_root.name);
    // Lower-cased names already placed. The root is in it from the start, so no group can list it,
    // and a name is placed only at its first listing, which keeps a group from listing itself or
    // an ancestor.
    QSet<QString> placed{m_root.name.toLower()};
    auto applyStored = [](LayoutNode &node, const LayoutSection *section) {
        if (!section)
            return;
        // Caption applies only when stored, even if empty; a missing Hidden key shows the node;
        // arrangement applies only when recognised.
        if (hasKey(*section, QStringLiteral("Caption")))
            node.caption = section->value(QStringLiteral("Caption"));
        node.hidden = section->value(QStringLiteral("Hidden")) == QLatin1String("1");
        if (node.isGroup())
            node.arrangement = arrangementFrom(section->value(QStringLiteral("Arrangement")), node.arrangement);
    };
    std::function<void(LayoutNode &, const LayoutSection &)> fill = [&](LayoutNode &group, const LayoutSection &stored) {
        const QStringList names = stored.value(QStringLiteral("Children")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString name : names) {
            name = name.trimmed();
            if (name.isEmpty() || placed.contains(name.toLower()))
                continue;
            placed.insert(name.toLower());
            const LayoutSection *section = byName.value(name.toLower());
            // The window's own node fixes the kind and gives the caption and arrangement that
            // stored values override; its children are not copied, as they come from the stored
            // Children list or from addMissing.
            const LayoutNode *own = find(name);
            LayoutNode node;
            node.name = name;
            if (own) {
                node.kind = own->kind;
                node.caption = own->caption;
                node.arrangement = own->arrangement;
            } else if (section && section->value(QStringLiteral("Kind")).compare(QLatin1String("Group"), Qt::CaseInsensitive) == 0) {
                node.kind = LayoutNode::Kind::Group;
                node.userGroup = true;
            } else {
                // A stored node the window lacks, and not stored as a group, stays in the tree as
                // dormant: not shown in the dialog, but written back by toSections.
                node.dormant = true;
            }
            applyStored(node, section);
            if (node.isGroup() && section)
                fill(node, *section);
            group.children.append(node);
        }
    };
    result.m_root.caption = m_root.caption;
    result.m_root.arrangement = m_root.arrangement;
    applyStored(result.m_root, rootSection);
    // The root is always shown, whatever the file says.
    result.m_root.hidden = false;
    fill(result.m_root, *rootSection);

    // The window's own nodes that the file does not name go where the window puts them.
    std::function<void(const LayoutNode &)> addMissing = [&](const LayoutNode &ownGroup) {
        for (int i = 0; i < ownGroup.children.size(); ++i) {
            const LayoutNode &own = ownGroup.children[i];
            if (!placed.contains(own.name.toLower())) {
                placed.insert(own.name.toLower());
                // Each own node the file does not name goes into the result's group named like its
                // own parent, at its own index clamped to that group's size. Example: own root [A,
                // B, C] and stored children C, A give [C, A]; B, at index 1, goes in at 1, giving
                // [C, B, A].
                LayoutNode *target = result.findMutable(ownGroup.name);
                // Falls back to the root when the result has no group of that name.
                if (!target || !target->isGroup())
                    target = &result.m_root;
                LayoutNode copy = own;
                // Only the node itself is copied; the walk below adds each unplaced descendant on
                // its own, and since a group is copied before its children are visited, they can
                // find it.
                copy.children.clear();
                target->children.insert(qMin(i, int(target->children.size())), copy);
            }
            if (own.isGroup())
                addMissing(own);
        }
    };
    addMissing(m_root);
    return result;
}

bool LayoutTree::operator==(const LayoutTree &other) const
{
    // Compares the whole trees, dormant nodes and order included.
    return sameNode(m_root, other.m_root);
}

} // namespace parvela::ui
