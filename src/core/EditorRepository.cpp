/*
 * Builds the fixed set of named editor items in its constructor, entering each one in a name map
 * and an order list through add, and connects the mail and link items to the slots here. Money
 * items take their decimal places and display format from setMoneyDecimals, which the form
 * localizer calls again when the settings give other decimals. Mail and file choosing go through
 * the sendMailTo and chooseFile hooks, so the owner can replace them; when a hook is null, its
 * click does nothing.
 */
#include "core/EditorRepository.h"

#include "platform/ui/LinkPreview.h"
#include "platform/ui/ShellOpen.h"

#include <QFileDialog>
#include <QLineEdit>

using parvela::ui::EditorItem;
using parvela::ui::EditorKind;

namespace {
const Qt::Alignment RightAligned = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment LeftAligned = Qt::AlignLeft | Qt::AlignVCenter;

QString editorText(QWidget *editor)
{
    // A line edit gives its text directly; any other editor gives its value as text through
    // EditorItem.
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        return edit->text();
    return EditorItem::editorValue(editor).toString();
}
} // namespace

EditorRepository::EditorRepository(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("cxEditRepository1"));
    EditorItem *item = add(QStringLiteral("qvFloat"), EditorKind::Number);
    item->alignment = RightAligned;
    item->decimals = 6;
    add(QStringLiteral("qvDate"), EditorKind::Date);
    item = add(QStringLiteral("qvCalcMoney"), EditorKind::Calculator);
    item->alignment = LeftAligned;
    item->displayFormat = QStringLiteral("#0.####");
    item->decimals = 4;
    add(QStringLiteral("qvText"), EditorKind::Text);
    add(QStringLiteral("qvButtonEdit"), EditorKind::ButtonText);
    item = add(QStringLiteral("qvInt"), EditorKind::Number);
    item->alignment = RightAligned;
    item->decimals = 0;
    item = add(QStringLiteral("qvPercent2d"), EditorKind::Number);
    item->alignment = RightAligned;
    item->displayFormat = QStringLiteral("#0.## %");
    // qvMoney and qvMoneyTotal start with two places, i.e. ',0.00 €;-,0.00 €', until the settings
    // set other decimals.
    for (const QString &money : {QStringLiteral("qvMoney"), QStringLiteral("qvMoneyTotal")}) {
        item = add(money, EditorKind::Number);
        item->alignment = RightAligned;
        setMoneyDecimals(item, 2);
    }
    connect(add(QStringLiteral("qvMail"), EditorKind::Hyperlink), &EditorItem::linkStarted, this,
            &EditorRepository::qvMailPropertiesStartClick);
    add(QStringLiteral("qvComboBox"), EditorKind::ComboBox)->immediatePost = true;
    add(QStringLiteral("qvMemo"), EditorKind::Memo);
    add(QStringLiteral("qvImage"), EditorKind::Image);
    add(QStringLiteral("qvCheckBox"), EditorKind::CheckBox)->immediatePost = true;
    add(QStringLiteral("qvRTF"), EditorKind::RichText);
    add(QStringLiteral("qvMemoPopup"), EditorKind::PopupText);
    item = add(QStringLiteral("qvRTFPopup"), EditorKind::PopupText);
    item->passwordEcho = true;
    item->popupWidth = 500;
    item->richPopup = true;
    item = add(QStringLiteral("qvLink"), EditorKind::Link);
    // Button 0 is the editor's drop-down and button 1 the file chooser; any other index reaches
    // LinkButtonClick and is ignored there.
    connect(item, &EditorItem::buttonClicked, this, [this](QWidget *editor, int index) {
        if (index == 0)
            qvLinkPropertiesPopup(editor); // the editor's own drop-down button
        else
            LinkButtonClick(editor, index);
    });
    connect(item, &EditorItem::editValueChanged, this, &EditorRepository::qvLinkPropertiesEditValueChanged);
    // The default chooser is the plain open-file dialog, which gives an empty string when
    // cancelled.
    chooseFile = [](QWidget *parent) { return QFileDialog::getOpenFileName(parent); };
}

EditorItem *EditorRepository::add(const QString &name, EditorKind kind)
{
    // Each item is a QObject child of the repository, which owns it. Adding a name that already
    // exists replaces its map entry but appends the name to the order list again.
    auto *item = new EditorItem(name, kind, this);
    m_items.insert(name, item);
    m_order << name;
    return item;
}

EditorItem *EditorRepository::item(const QString &name) const
{
    return m_items.value(name);
}

QStringList EditorRepository::itemNames() const
{
    return m_order;
}

void EditorRepository::setMoneyDecimals(EditorItem *item, int decimals)
{
    // Zero or negative decimals give no decimal part: 0 gives ',0 €;-,0 €' and 3 gives ',0.000
    // €;-,0.000 €'; the part after ; is the format for negative values.
    const QString places = decimals > 0 ? QStringLiteral(".") + QString(decimals, QLatin1Char('0')) : QString();
    item->decimals = decimals;
    item->fixedDecimals = true;
    item->displayFormat = QStringLiteral(",0%1 €;-,0%1 €").arg(places);
}

void EditorRepository::qvMailPropertiesStartClick(QWidget *, const QString &text)
{
    // Any text containing @ counts as a mail address and is never passed to the shell, even when
    // sendMailTo is not set.
    if (text.contains(QLatin1Char('@'))) {
        if (sendMailTo)
            sendMailTo(text);
        return;
    }
    parvela::ui::openWithShell(text);
}

void EditorRepository::LinkButtonClick(QWidget *editor, int index)
{
    if (index != 1 || !chooseFile)
        return;
    const QString chosen = chooseFile(editor);
    if (chosen.isEmpty())
        return;
    // Only a line edit takes the path. textEdited is emitted by hand because setText alone does
    // not emit it, so listeners on user edits see the change.
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(chosen);
        emit edit->textEdited(chosen);
    }
}

void EditorRepository::qvLinkPropertiesPopup(QWidget *editor)
{
    parvela::ui::showLinkPreview(editor, editorText(editor));
}

void EditorRepository::qvLinkPropertiesEditValueChanged(QWidget *editor)
{
    // The browser is looked up among all descendants of the editor's parent by the editor's object
    // name plus WB, so an unnamed or parentless editor is skipped; when no browser is found, null
    // is passed on.
    if (!editor || !editor->parentWidget() || editor->objectName().isEmpty())
        return;
    auto *browser = editor->parentWidget()->findChild<QWidget *>(editor->objectName() + QStringLiteral("WB"),
                                                                 Qt::FindChildrenRecursively);
    parvela::ui::navigateCompanionBrowser(browser, editorText(editor));
}

void EditorRepository::OpenWithShell(QWidget *editor)
{
    const QString text = editorText(editor);
    // Empty text opens nothing.
    if (!text.isEmpty())
        parvela::ui::openWithShell(text);
}
