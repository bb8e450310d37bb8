#pragma once

#include "platform/ui/ShownCellDelegate.h"

#include <QObject>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>

namespace parvela::ui {

// The kinds of editor a repository item makes.
enum class EditorKind {
    Number,     // a decimal number with a display format
    Date,
    Calculator, // a number typed as an arithmetic expression
    Text,
    ButtonText, // text with an ellipsis button
    Hyperlink,  // text shown as a link; a click on it starts it
    ComboBox,   // limited to its list
    Memo,
    Image,
    CheckBox,
    RichText,
    PopupText,  // text edited in a drop-down memo
    Link,       // text naming a page or file, with a file button
};

// One item of an editor repository: the settings every editor it makes shares, both as a form's
// editor and as a grid cell's editor. A change of its settings (the money decimals) reaches the
// editors made afterwards and the cells drawn afterwards.
class EditorItem : public QObject {
    Q_OBJECT
public:
    EditorItem(const QString &name, EditorKind kind, QObject *parent = nullptr);

    EditorKind kind() const { return m_kind; }
    QString name() const { return objectName(); }

    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString displayFormat;        // FormatFloat text; empty writes the plain number
    int decimals = 2;             // decimal places a number editor accepts
    bool fixedDecimals = false;   // money: editors show exactly that many places, grouped
    bool nullAsUnchecked = true;  // check boxes
    bool immediatePost = false;   // combo boxes and check boxes write the value at once
    bool passwordEcho = false;    // the cell shows blanks in place of its text
    bool richPopup = false;       // a drop-down editor of RTF text
    int popupWidth = 0;

    // An editor of this kind with the item's settings.
    QWidget *createEditor(QWidget *parent) const;
    // The text a cell or a read-only editor shows for a value.
    QString displayText(const QVariant &value) const;
    // A grid delegate that edits and draws cells with this item.
    QStyledItemDelegate *createDelegate(QObject *parent);

    // Puts a value into an editor this item made, and reads it back (null for an empty number or date).
    static void setEditorValue(QWidget *editor, const QVariant &value);
    static QVariant editorValue(const QWidget *editor);

signals:
    // A click on the link of a Hyperlink editor, with the editor's text.
    void linkStarted(QWidget *editor, const QString &text);
    // A click on the extra button of a ButtonText or Link editor.
    void buttonClicked(QWidget *editor, int index);
    // The value of a Link editor changed.
    void editValueChanged(QWidget *editor);

private:
    EditorKind m_kind;
};

// The grid side of an item: draws the value as the item writes it and edits it with the item's editor.
class EditorItemDelegate : public ShownCellDelegate {
    Q_OBJECT
public:
    EditorItemDelegate(EditorItem *item, QObject *parent);

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    Qt::Alignment cellAlignment(const QModelIndex &index) const override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    // A date cell holding a text that is no date stays open with it: leaving it by Tab, Enter, a
    // key or a click elsewhere in the grid is refused, as a date field in a window refuses it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<EditorItem> m_item;
};

} // namespace parvela::ui
