#include "platform/ui/DropDownEscape.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>

namespace parvela::ui {

namespace {

// Runs before the filters of the list itself, so the key is claimed before the window's shortcuts
// are looked at.
class DropDownEscapeFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->matches(QKeySequence::Cancel))
            return false;
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return false;
        if (auto *combo = qobject_cast<QComboBox *>(popup->parentWidget()))
            combo->hidePopup();
        else
            popup->close();
        key->accept();
        return true;
    }
};

QPointer<DropDownEscapeFilter> installed;

} // namespace

void KeepEscapeInDropDowns()
{
    if (installed || !qApp)
        return;
    installed = new DropDownEscapeFilter(qApp);
    qApp->installEventFilter(installed);
}

} // namespace parvela::ui
