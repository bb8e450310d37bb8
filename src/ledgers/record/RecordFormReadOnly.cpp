/*
 * Switches a record window to read-only and back by walking all of its child widgets. Widgets
 * inside another input control are skipped, since they follow it. Non-checkable buttons other than
 * OK and Cancel are disabled without recording their state; input controls and checkable buttons
 * are recorded, then disabled. Restoring puts the recorded states back and enables every button
 * that was not recorded.
 */
#include "ledgers/record/RecordFormReadOnly.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool isDialogButton(const QWidget *widget)
{
    // Buttons are recognised by object name, so OK and Cancel stay usable whatever else is
    // disabled.
    return widget->objectName() == QLatin1String("ButtonAceptar") || widget->objectName() == QLatin1String("ButtonCancelar");
}

bool isInputControl(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractItemView *>(widget)
           || qobject_cast<const QAbstractSlider *>(widget);
}

// Controls that belong to another control (the line edit of a combo box or a spin box) follow it.
bool isPartOfControl(const QWidget *widget, const QWidget *window)
{
    // The walk stops at the window itself, so parents outside it are never checked.
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window; parent = parent->parentWidget()) {
        if (isInputControl(parent))
            return true;
    }
    return false;
}

} // namespace

RecordFormStates SetRecordFormReadOnly(QWidget *recordForm)
{
    RecordFormStates states;
    for (QWidget *widget : recordForm->findChildren<QWidget *>()) {
        if (isPartOfControl(widget, recordForm))
            continue;
        // Push buttons are not recorded: on restore every unrecorded button is enabled, whatever
        // its state was before.
        if (qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QAbstractButton *>(widget)->isCheckable()) {
            if (!isDialogButton(widget))
                widget->setEnabled(false);
        } else if (isInputControl(widget) || qobject_cast<QAbstractButton *>(widget)) {
            states.insert(widget, widget->isEnabled());
            widget->setEnabled(false);
        }
    }
    return states;
}

void RestoreRecordForm(QWidget *recordForm, const RecordFormStates &states)
{
    for (QWidget *widget : recordForm->findChildren<QWidget *>()) {
        if (isPartOfControl(widget, recordForm))
            continue;
        const auto found = states.constFind(widget);
        if (found != states.cend())
            widget->setEnabled(found.value());
        else if (qobject_cast<QAbstractButton *>(widget))
            widget->setEnabled(true);
    }
}
