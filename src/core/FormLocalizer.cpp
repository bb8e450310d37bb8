// The walk over a window that translates its captions and gives it the shared look.
//
// Which texts are translated: window titles; actions; menu titles; tool bar titles; tab captions;
// group box titles; radio button and check box texts; labels (unless their property
// "untranslated" is set, the kind of label that shows data); push button texts; tool button texts
// when the button shows no action (otherwise the action's text, translated as an action); grid
// column captions. Line edits, tool tips and other texts are not translated here.
#include "core/Localization.h"

#include "core/DataModuleMain.h"
#include "core/EditorRepository.h"
#include "platform/text/MoneyFormat.h"
#include "platform/ui/PictureFromBlob.h"
#include "core/SettingsAccess.h"
#include "platform/ui/FocusedRowDelegate.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QToolBar>
#include <QToolButton>

namespace {

// Writes back only when the text is not empty, so empty captions never reach LocalizeText.
template <typename Getter, typename Setter>
void translateText(Getter get, Setter set)
{
    const QString text = get();
    if (!text.isEmpty())
        set(LocalizeText(text));
}

void applyButtonGlyph(QAbstractButton *button)
{
    // The Tag property picks the glyph. A missing or negative tag, or no data module, leaves the
    // icon alone; a tag that is not a number reads as 0; a tag above 3 gives a null icon, which is
    // also ignored.
    const QVariant tag = button->property("Tag");
    if (!tag.isValid() || tag.toInt() < 0 || !DataModuleMain)
        return;
    const QIcon glyph = DataModuleMain->buttonGlyph(tag.toInt());
    if (!glyph.isNull())
        button->setIcon(glyph);
}

void translateColumnCaptions(QAbstractItemView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    // Each non-empty horizontal caption is replaced by its translation; a model whose
    // setHeaderData refuses the change keeps the original caption.
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString caption = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (!caption.isEmpty())
            model->setHeaderData(column, Qt::Horizontal, LocalizeText(caption), Qt::DisplayRole);
    }
}

void localizeOne(QObject *object)
{
    // Each object takes only the first branch it matches, so it is handled at most once here.
    if (auto *action = qobject_cast<QAction *>(object)) {
        if (!action->isSeparator())
            translateText([&] { return action->text(); }, [&](const QString &t) { action->setText(t); });
    } else if (auto *menu = qobject_cast<QMenu *>(object)) {
        translateText([&] { return menu->title(); }, [&](const QString &t) { menu->setTitle(t); });
    } else if (auto *bar = qobject_cast<QToolBar *>(object)) {
        translateText([&] { return bar->windowTitle(); }, [&](const QString &t) { bar->setWindowTitle(t); });
    } else if (auto *tabs = qobject_cast<QTabWidget *>(object)) {
        for (int i = 0; i < tabs->count(); ++i)
            translateText([&] { return tabs->tabText(i); }, [&](const QString &t) { tabs->setTabText(i, t); });
        tabs->setProperty("Tag", 0);
    } else if (auto *group = qobject_cast<QGroupBox *>(object)) {
        translateText([&] { return group->title(); }, [&](const QString &t) { group->setTitle(t); });
    } else if (qobject_cast<QRadioButton *>(object) || qobject_cast<QCheckBox *>(object)) {
        auto *button = static_cast<QAbstractButton *>(object);
        translateText([&] { return button->text(); }, [&](const QString &t) { button->setText(t); });
    } else if (auto *label = qobject_cast<QLabel *>(object)) {
        if (!label->property("untranslated").toBool())
            translateText([&] { return label->text(); }, [&](const QString &t) { label->setText(t); });
    } else if (auto *push = qobject_cast<QPushButton *>(object)) {
        translateText([&] { return push->text(); }, [&](const QString &t) { push->setText(t); });
        applyButtonGlyph(push);
    } else if (auto *tool = qobject_cast<QToolButton *>(object)) {
        // A tool button that shows an action is skipped; its text comes from the action, which
        // this function translates when it meets it.
        if (!tool->defaultAction())
            translateText([&] { return tool->text(); }, [&](const QString &t) { tool->setText(t); });
    } else if (qobject_cast<QTableView *>(object) || qobject_cast<QTreeView *>(object)) {
        auto *view = static_cast<QAbstractItemView *>(object);
        translateColumnCaptions(view);
        // Every table and tree view gets the focused-row delegate each time a form is localized.
        parvela::ui::FocusedRowDelegate::install(view);
    }
}

void walk(QObject *owner)
{
    // Depth-first over every descendant; a child that is a window has its title translated before
    // its own branch is walked.
    for (QObject *child : owner->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget->isWindow())
            translateText([&] { return widget->windowTitle(); }, [&](const QString &t) { widget->setWindowTitle(t); });
        localizeOne(child);
        walk(child);
    }
}

void applyMoneyDecimals(const QString &column, const QString &itemName)
{
    // A blank or non-numeric setting leaves both the currency format and the item as they were;
    // e.g. '3' sets three places.
    const QString text = SettingsValue(column).toString().trimmed();
    if (text.isEmpty())
        return;
    bool ok = false;
    const int decimals = text.toInt(&ok);
    if (!ok)
        return;
    // The currency decimals are set even when the module or the item is missing.
    SetCurrencyDecimals(decimals);
    if (DataModuleMain && DataModuleMain->cxEditRepository1->item(itemName))
        EditorRepository::setMoneyDecimals(DataModuleMain->cxEditRepository1->item(itemName), decimals);
}

// The background picture of the main window's working area; a picture that cannot be read is ignored.
void applyBackgroundPicture(QObject *mainWindow)
{
    const QVariant blob = SettingsValue(QStringLiteral("ImagenFondo"));
    // A null value leaves the working area's background as it was.
    if (blob.isNull())
        return;
    const QImage picture = PictureFromBlob(blob.toByteArray());
    // Only the first QMdiArea found among the window's descendants gets the picture.
    auto *area = mainWindow->findChild<QMdiArea *>();
    if (!picture.isNull() && area)
        area->setBackground(QBrush(picture));
}

} // namespace

void LocalizeForm(QObject *component, bool mainWindow)
{
    if (!component)
        return;
    // Money decimals and the background picture are applied only for the main window, before any
    // captions are translated.
    if (mainWindow) {
        applyMoneyDecimals(QStringLiteral("DecimalesMoneda"), QStringLiteral("qvMoney"));
        applyMoneyDecimals(QStringLiteral("DecimalesTotalMoneda"), QStringLiteral("qvMoneyTotal"));
        applyBackgroundPicture(component);
    }
    // The top object's own title and type are handled here because walk visits only its children.
    if (auto *window = qobject_cast<QWidget *>(component))
        translateText([&] { return window->windowTitle(); }, [&](const QString &t) { window->setWindowTitle(t); });
    localizeOne(component);
    walk(component);
}

bool ActiveControlInGrid()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return false;
    // A grid site is either a view itself or the viewport of a view.
    const auto isGridSite = [](QWidget *widget) {
        if (!widget)
            return false;
        if (qobject_cast<QAbstractItemView *>(widget))
            return true;
        auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget());
        return view && view->viewport() == widget;
    };
    if (isGridSite(focused))
        return true;
    // The inner line of a compound editor (a date or number box) stands for its editor.
    QWidget *editor = focused;
    // Steps up one level only when the focused widget is its parent's focus proxy, and that parent
    // is not itself a grid site. The grid must then be the parent's parent, as with the inner line
    // of a date box that edits a table cell.
    if (editor->parentWidget() && !isGridSite(editor->parentWidget()) && editor->parentWidget()->focusProxy() == editor)
        editor = editor->parentWidget();
    // Otherwise the focused widget's direct parent must be a view or a viewport, as with a plain
    // cell editor.
    return isGridSite(editor->parentWidget());
}
