#include "platform/ui/ApplicationKeyFilter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>

namespace parvela::ui {

namespace {

bool isOrInside(const QWidget *widget, const char *className)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->inherits(className))
            return true;
    }
    return false;
}

bool insideMarkedWidget(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property("keepsEnter").toBool())
            return true;
    }
    return false;
}

constexpr const char *MovesOnEnterProperty = "movesOnEnter";

// The marked widget is the focused one's window or lies between them: the walk stops at the
// window, so a dialog opened by a marked window does not take its mark.
bool insideWindowMovingOnEnter(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(MovesOnEnterProperty).toBool())
            return true;
        if (w->isWindow())
            return false;
    }
    return false;
}

void sendKeyPress(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

} // namespace

ApplicationKeyFilter::ApplicationKeyFilter(QObject *parent) : QObject(parent) {}

QStringList &ApplicationKeyFilter::extraEnterKeepers()
{
    static QStringList classes;
    return classes;
}

bool ApplicationKeyFilter::keepsEnter(const QWidget *focused)
{
    if (!focused)
        return false;
    if (qobject_cast<const QAbstractButton *>(focused) || qobject_cast<const QTextEdit *>(focused)
        || qobject_cast<const QPlainTextEdit *>(focused))
        return true;
    // A grid, or an editor open in one of its cells (or its popup list).
    if (isOrInside(focused, "QAbstractItemView") || isOrInside(focused, "QWebEngineView"))
        return true;
    for (const QString &className : extraEnterKeepers()) {
        if (isOrInside(focused, className.toLatin1().constData()))
            return true;
    }
    return insideMarkedWidget(focused);
}

void ApplicationKeyFilter::moveOnEnter(QWidget *window)
{
    window->setProperty(MovesOnEnterProperty, true);
}

bool ApplicationKeyFilter::movesOnEnter(const QWidget *focused)
{
    return focused && !QApplication::activePopupWidget() && insideWindowMovingOnEnter(focused)
           && !keepsEnter(focused);
}

int ApplicationKeyFilter::keyForWheel(const QWheelEvent &event)
{
    // A turn with no vertical part (a horizontal scroll, the end of a touchpad gesture) is left
    // alone, so that it moves nothing.
    const int delta = event.angleDelta().y();
    if (delta == 0)
        return 0;
    return delta > 0 ? Qt::Key_Up : Qt::Key_Down;
}

bool ApplicationKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        return filterWheel(static_cast<QWheelEvent *>(event));
    case QEvent::KeyPress:
        return filterKey(watched, static_cast<QKeyEvent *>(event));
    default:
        return false;
    }
}

bool ApplicationKeyFilter::filterWheel(QWheelEvent *event)
{
    const int key = keyForWheel(*event);
    QWidget *focused = QApplication::focusWidget();
    if (!key || !focused)
        return false;
    sendKeyPress(focused, key);
    return true;
}

bool ApplicationKeyFilter::filterKey(QObject *watched, QKeyEvent *event)
{
    // A key press the focused widget ignores travels up to its parents, through this filter
    // again each time; only its first delivery counts.
    QWidget *focused = QApplication::focusWidget();
    if (focused && watched != focused)
        return false;
    switch (event->key()) {
    case Qt::Key_F1:
        if (help)
            help();
        return true;
    case Qt::Key_F7:
        if (!(event->modifiers() & Qt::ControlModifier) && spellCheck)
            spellCheck(focused);
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!movesOnEnter(focused))
            return false;
        sendKeyPress(focused, Qt::Key_Tab);
        return true;
    default:
        return false;
    }
}

} // namespace parvela::ui
