/*
 * Numbers the person's actions with an event filter on the application that counts key and mouse
 * presses. It uses that number so that a message repeated by one failure is shown once per action.
 * The counter is made on the first call from the application's thread and is owned by the
 * application.
 */
#include "platform/ui/PersonActions.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QThread>

namespace parvela::ui {

namespace {

class ActionCounter : public QObject {
public:
    explicit ActionCounter(QObject *parent) : QObject(parent) {}
    quint64 number() const { return m_number; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press inside a modal dialog or popup does not count, so the work after a message
            // box stays in the action that showed it.
            if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget())
                ++m_number;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    quint64 m_number = 0;
};

} // namespace

std::optional<quint64> currentPersonAction()
{
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return std::nullopt;
    static ActionCounter *counter = nullptr;
    if (!counter) {
        counter = new ActionCounter(application);
        application->installEventFilter(counter);
        // The counter is destroyed with the application; clearing the pointer lets a later
        // application get a new counter.
        QObject::connect(counter, &QObject::destroyed, [] { counter = nullptr; });
    }
    return counter->number();
}

namespace {

// The messages told once per action, each with the action that told it last.
QHash<QString, std::optional<quint64>> &onceMessages()
{
    static QHash<QString, std::optional<quint64>> messages;
    return messages;
}

} // namespace

void tellOncePerAction(const QString &message)
{
    constexpr int Kept = 32;
    // At 32 marked messages the whole set is dropped, so the marks of earlier actions are
    // forgotten rather than growing without end.
    if (onceMessages().size() >= Kept)
        onceMessages().clear();
    if (!onceMessages().contains(message))
        onceMessages().insert(message, std::nullopt);
}

bool toldInThisAction(const QString &message)
{
    const auto found = onceMessages().find(message);
    if (found == onceMessages().end())
        return false;
    const std::optional<quint64> action = currentPersonAction();
    // Without an action number (off the window's thread), told is false, so such work shows the
    // message each time.
    const bool told = action && *found == action;
    *found = action;
    return told;
}

} // namespace parvela::ui
