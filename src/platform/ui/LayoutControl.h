#pragma once

#include "platform/ui/LayoutTree.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace parvela::ui {

class LayoutCustomizeDialog;
class LayoutStore;

// The arranged body of a record window: named items (a caption and a control) in named groups,
// which place their children one under the other, side by side or as tabs. The window builds its
// own layout; a stored layout laid over it may hide, reorder, regroup and rename items and groups.
class LayoutControl : public QWidget {
    Q_OBJECT
public:
    explicit LayoutControl(QWidget *parent = nullptr);

    // Building the window's own layout; a missing parent name means the root group. The control
    // becomes a child of this widget. False when the name is taken or the parent is no group.
    bool addGroup(const QString &name, const QString &caption, LayoutArrangement arrangement,
                  const QString &parent = QString());
    bool addItem(const QString &name, const QString &caption, QWidget *control, const QString &parent = QString());

    const LayoutTree &ownLayout() const { return m_own; }
    const LayoutTree &layoutTree() const { return m_tree; }
    // Shows this arrangement of the window's items.
    void setLayoutTree(const LayoutTree &tree);

    // Lays the stored layout at the path over the window's own; false when there is no file (the
    // layout shown stays as it is).
    bool loadLayout(const QString &path, const LayoutStore &store);

    // F2: customises the layout in the dialog and, once accepted, writes it to the path. Nothing
    // happens when the file is locked (see isLayoutFileLocked). The runner stands for the person
    // using the dialog (the dialog's exec() when none); true when a customisation was written.
    using DialogRunner = std::function<bool(LayoutCustomizeDialog &dialog)>;
    bool customize(const QString &path, const LayoutStore &store, const DialogRunner &runner = {},
                   QString *error = nullptr);

    // The items that are shown, in depth-first order, and what they show.
    QStringList shownItems() const;
    QWidget *itemControl(const QString &name) const { return m_controls.value(name); }
    QLabel *itemLabel(const QString &name) const { return m_labels.value(name); }
    // The caption of the item that shows the editor (as its control or inside it), as the layout
    // shown names it, without a closing colon or mnemonic marks; empty when no item shows it.
    QString captionOf(const QWidget *editor) const;
    // Brings the tabs that hold the item to the front.
    void makeItemVisible(const QString &name);
    // Groups of the root that scroll together, inside the window, when the window cannot show them
    // whole on the screen (the user's own fields); runs of them next to each other share one area.
    void setScrollingGroup(const QString &name);
    // The item's caption sits beside that part of its control, level with its top, where a control
    // made of an editor and something taller under it would otherwise have it centred on the whole.
    void setCaptionRow(const QString &item, QWidget *row);

private:
    void rebuild();
    QWidget *buildGroup(const LayoutNode &group, bool framed);
    void addItemTo(QWidget *container, const LayoutNode &item);

    LayoutTree m_own;
    LayoutTree m_tree;
    QHash<QString, QPointer<QWidget>> m_controls;
    QHash<QString, QLabel *> m_labels;
    QSet<QString> m_scrolling;
    QHash<QString, QPointer<QWidget>> m_captionRows;   // by item name
    QWidget *m_parking = nullptr;   // holds the controls of hidden items
    QWidget *m_body = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace parvela::ui
