/*
 * Shows a report's dialog page as a modal Qt dialog built from the page's control nodes. Each
 * control is bound to the report object that the caller's objectOf returns. makeControl creates
 * the widget matching the node's class name, places it from the object's geometry and returns a
 * closure that copies the entry back into the object. These closures run only after the dialog is
 * accepted, so a cancelled dialog leaves every object unchanged. Without a QApplication, the page
 * is not shown and counts as accepted.
 */
#include "platform/report/ReportDialogPage.h"

#include "platform/report/ReportItemObject.h"
#include "platform/ui/DateField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <vector>

namespace parvela::report {

namespace {

// Dates are held as day counts from this day, so 2 means 1 January 1900.
const QDate dayZero(1899, 12, 30);

bool is(const TemplateNode &node, const char *className)
{
    return node.name.compare(QLatin1String(className), Qt::CaseInsensitive) == 0;
}

// How a control's entry goes back into its object when the dialog is accepted.
using Store = std::function<void()>;

Store makeControl(QDialog &dialog, const TemplateNode &node, ReportItemObject &object)
{
    QWidget *widget = nullptr;
    Store store;
    if (is(node, "TfrxLabelControl")) {
        widget = new QLabel(object.text, &dialog);
    } else if (is(node, "TfrxEditControl")) {
        auto *edit = new QLineEdit(object.text, &dialog);
        // Each closure holds the widget pointer and the object by reference. It is valid only
        // while the dialog lives, which showDialogPage ensures by running the closures before the
        // dialog is destroyed.
        store = [edit, &object] { object.text = edit->text(); };
        widget = edit;
    } else if (is(node, "TfrxMemoControl")) {
        auto *edit = new QPlainTextEdit(object.text, &dialog);
        store = [edit, &object] { object.text = edit->toPlainText(); };
        widget = edit;
    } else if (is(node, "TfrxDateEditControl")) {
        // A date typed as people type it, in the short date form, like every date field.
        auto *edit = new ui::DateField(&dialog);
        edit->setCaption(object.objectName());  // a page's controls have no caption of their own
        // A date of 0 or less counts as unset, so the field starts at today.
        edit->setDate(object.date > 0 ? dayZero.addDays(qint64(object.date)) : QDate::currentDate());
        store = [edit, &object] {
            // An invalid entry leaves the stored date as it was.
            if (edit->date().isValid())
                object.date = double(dayZero.daysTo(edit->date()));
        };
        widget = edit;
    } else if (is(node, "TfrxComboBoxControl")) {
        auto *combo = new QComboBox(&dialog);
        QString items = node.attr(QStringLiteral("Items.Text"));
        items.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        combo->addItems(items.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        // A stored itemIndex wins. Otherwise the item matching the text is selected, or the first
        // item when no item matches.
        combo->setCurrentIndex(object.itemIndex >= 0 ? object.itemIndex : std::max(0, combo->findText(object.text)));
        store = [combo, &object] {
            object.itemIndex = combo->currentIndex();
            object.text = combo->currentText();
        };
        widget = combo;
    } else if (is(node, "TfrxCheckBoxControl")) {
        auto *box = new QCheckBox(object.text, &dialog);
        box->setChecked(object.checked);
        store = [box, &object] { object.checked = box->isChecked(); };
        widget = box;
    } else if (is(node, "TfrxButtonControl")) {
        auto *button = new QPushButton(object.text, &dialog);
        const int result = int(node.number(QStringLiteral("ModalResult")));
        // A ModalResult of 1 accepts the dialog and 2 rejects it; any other value leaves the
        // button unconnected.
        if (result == 1)
            QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog] {
                // A date still being typed is taken first; one that is not a date keeps the dialog open.
                if (ui::DateField::commitAll(&dialog))
                    dialog.accept();
            });
        else if (result == 2)
            QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::reject);
        button->setDefault(result == 1);
        widget = button;
    }
    if (widget) {
        widget->setObjectName(object.objectName());
        // Geometry is truncated to whole pixels, with a width and height of at least 1.
        widget->setGeometry(QRect(int(object.left), int(object.top), int(std::max(1.0, object.width)), int(std::max(1.0, object.height))));
        widget->setVisible(object.visible);
    }
    return store;
}

} // namespace

bool showDialogPage(const TemplateNode &page, const std::function<ReportItemObject *(const TemplateNode &)> &objectOf)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(page.attr(QStringLiteral("Name")));
    dialog.setWindowTitle(page.attr(QStringLiteral("Caption")));
    // ClientWidth is used, else Width, else 300, and likewise for the height, each clamped to 50
    // to 4000 pixels.
    dialog.setFixedSize(int(std::clamp(page.number(QStringLiteral("ClientWidth"), page.number(QStringLiteral("Width"), 300)), 50.0, 4000.0)),
                        int(std::clamp(page.number(QStringLiteral("ClientHeight"), page.number(QStringLiteral("Height"), 200)), 50.0, 4000.0)));
    std::vector<Store> stores;
    for (const TemplateNode &control : page.children) {
        ReportItemObject *object = objectOf(control);
        if (!object)
            continue;
        if (Store store = makeControl(dialog, control, *object))
            stores.push_back(std::move(store));
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (const Store &store : stores)
        store();
    return true;
}

} // namespace parvela::report
