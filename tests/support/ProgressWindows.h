#pragma once

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

namespace parvela::testing {

// The progress window of that object name while it is shown, else null.
inline QProgressDialog *shownProgressWindow(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return qobject_cast<QProgressDialog *>(widget);
    }
    return nullptr;
}

// Presses its "Detener" button, as a person does.
inline void pressStop(QProgressDialog *window)
{
    window->findChild<QPushButton *>()->click();
}

} // namespace parvela::testing
