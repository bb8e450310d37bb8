#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace parvela::ui {

class BusyAnimation;

// The busy indicator of a main window.
//  - setBusy(true): hourglass cursor, animation playing and visible.
//  - setBusy(false): arms the timer; its next tick hides the animation (up to 1200 ms later).
//  - beginAction(): setBusy(true) and the working area frozen while an action builds windows.
//  - beginBackgroundWork() / endBackgroundWork(): the animation plays, without the hourglass,
//    while work goes on that leaves the window free (a search run off the window's thread);
//    counted, and hidden by the timer once the last one ends.
//  - at every idle moment of any event loop (modal ones included): setBusy(false), the cursor
//    back to normal and the working area released.
// The hourglass is an override cursor that this object pushes at most once and always pops, so
// none is left behind.
class BusyState : public QObject {
    Q_OBJECT
public:
    static constexpr int HideAnimationMilliseconds = 1200;

    explicit BusyState(QObject *parent = nullptr);
    ~BusyState() override;

    void setAnimation(BusyAnimation *animation);
    void setFrozenArea(QWidget *area);

    void setBusy(bool busy);
    void beginAction();
    void beginBackgroundWork();
    void endBackgroundWork();
    // What the idle moment does; called by the event dispatcher, public for callers that must
    // end the busy state themselves.
    void idle();

    bool showsHourglass() const { return m_cursorPushed; }
    bool isFrozen() const { return m_frozen != nullptr; }
    bool showsBackgroundWork() const { return m_backgroundWork > 0; }
    bool hideTimerArmed() const { return m_hideTimer.isActive() && m_hidePending; }

private:
    void tick();
    void releaseCursor();
    void releaseFreeze();

    QPointer<BusyAnimation> m_animation;
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_frozen;
    QTimer m_hideTimer;
    bool m_hidePending = false;   // the timer's mark: hide the animation at the next tick
    bool m_busy = false;
    bool m_cursorPushed = false;
    int m_backgroundWork = 0;
};

} // namespace parvela::ui
