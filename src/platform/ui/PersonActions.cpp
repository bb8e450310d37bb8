#include "platform/ui/PersonActions.h"

#include <QApplication>
#include <QEvent>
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
        QObject::connect(counter, &QObject::destroyed, [] { counter = nullptr; });
    }
    return counter->number();
}

} // namespace parvela::ui
