#pragma once

#include "platform/ui/EditorItem.h"

#include <QHash>
#include <QObject>
#include <functional>

// The shared editor items (named qv...), from which user-defined fields and windows take their
// editors and grid columns their delegates.
class EditorRepository : public QObject {
    Q_OBJECT
public:
    explicit EditorRepository(QObject *parent = nullptr);

    // The item of that name, or null.
    parvela::ui::EditorItem *item(const QString &name) const;
    QStringList itemNames() const;

    // The money items follow the settings' decimals: the number of places and the display format.
    static void setMoneyDecimals(parvela::ui::EditorItem *item, int decimals);

    // What a click on a qvMail link does with a text holding "@" (the data module sends mail).
    std::function<void(const QString &address)> sendMailTo;
    // The file chooser of the qvLink file button; returns the chosen full path, or "" when cancelled.
    std::function<QString(QWidget *parent)> chooseFile;

public slots:
    // A click on the link of a qvMail editor: a mail address goes to sendMailTo, anything else to the
    // desktop (web addresses and files that cannot run only).
    void qvMailPropertiesStartClick(QWidget *editor, const QString &text);
    // The second button of a qvLink editor: the chosen file becomes the editor's value.
    void LinkButtonClick(QWidget *editor, int index);
    // Button 0 of a qvLink editor: a drop-down preview of what its text names.
    void qvLinkPropertiesPopup(QWidget *editor);
    // The value of a qvLink editor changed: its companion browser (a sibling named after it plus
    // "WB") shows what the new value names.
    void qvLinkPropertiesEditValueChanged(QWidget *editor);
    // A double click on a link field: opens what it names, when it may be opened.
    void OpenWithShell(QWidget *editor);

private:
    parvela::ui::EditorItem *add(const QString &name, parvela::ui::EditorKind kind);

    QHash<QString, parvela::ui::EditorItem *> m_items;
    QStringList m_order;
};
