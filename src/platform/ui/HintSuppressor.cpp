/*
 * Installs a single application-wide event filter that swallows tool tip, status tip and "what's
 * this" events.
 */
#include "platform/ui/HintSuppressor.h"

#include <QCoreApplication>
#include <QEvent>

namespace parvela::ui {

void HintSuppressor::install()
{
    static HintSuppressor *installed = nullptr;
    // The static pointer makes any later call a no-op; without an application instance, nothing is
    // installed.
    if (installed || !QCoreApplication::instance())
        return;
    installed = new HintSuppressor(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

bool HintSuppressor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
    case QEvent::StatusTip:
    case QEvent::WhatsThis:
        // Returning true consumes the event, so no widget receives it.
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace parvela::ui
