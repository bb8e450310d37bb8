/*
 * Keeps the busy indication of a window. setBusy(true) pushes a wait cursor once and shows the
 * animation, and beginAction additionally disables updates on the frozen area. idle, reached
 * through the dispatcher's aboutToBlock signal, undoes all three when the event loop has nothing
 * left to do. Hiding the animation is deferred through a repeating timer: setBusy(false) or the
 * last endBackgroundWork sets a pending mark, and the next tick acts on it unless background work
 * is still counted.
 */
#include "platform/ui/BusyState.h"

#include "platform/ui/BusyAnimation.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>

namespace parvela::ui {

BusyState::BusyState(QObject *parent) : QObject(parent)
{
    m_hideTimer.setInterval(HideAnimationMilliseconds);
    connect(&m_hideTimer, &QTimer::timeout, this, &BusyState::tick);
    // Without an event dispatcher at construction, idle runs only when called directly.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &BusyState::idle);
}

BusyState::~BusyState()
{
    // Pops any pushed cursor and re-enables updates, so neither outlives this object.
    releaseCursor();
    releaseFreeze();
}

void BusyState::setAnimation(BusyAnimation *animation)
{
    m_animation = animation;
    // A newly attached animation stays hidden until something makes the state busy.
    if (m_animation)
        m_animation->hide();
}

void BusyState::setFrozenArea(QWidget *area)
{
    m_area = area;
}

void BusyState::setBusy(bool busy)
{
    if (!busy) {
        m_hidePending = true;
        // A running timer is left alone, so repeated calls do not push the hide further out.
        if (!m_hideTimer.isActive())
            m_hideTimer.start();
        m_busy = false;
        return;
    }
    m_busy = true;
    // Override cursors stack, so each push needs its own restore; the flag keeps this object to a
    // single push.
    if (!m_cursorPushed) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_cursorPushed = true;
    }
    if (m_animation) {
        m_animation->play();
        m_animation->show();
    }
}

void BusyState::beginAction()
{
    setBusy(true);
    // Only one freeze at a time; a further request is ignored.
    if (!m_frozen && m_area && m_area->updatesEnabled()) {
        m_area->setUpdatesEnabled(false);
        m_frozen = m_area;
    }
}

void BusyState::idle()
{
    // An idle window has nothing to end: the timer is armed only after a busy period.
    if (!m_busy && !m_cursorPushed && !m_frozen)
        return;
    setBusy(false);
    releaseCursor();
    releaseFreeze();
}

void BusyState::beginBackgroundWork()
{
    // The post-increment means only the step from zero to one starts and shows the animation.
    if (m_backgroundWork++ == 0 && m_animation) {
        m_animation->play();
        m_animation->show();
    }
}

void BusyState::endBackgroundWork()
{
    // An end with no work counted is ignored, so the count never goes below zero. While other work
    // remains, the animation keeps playing.
    if (m_backgroundWork == 0 || --m_backgroundWork > 0)
        return;
    m_hidePending = true;
    if (!m_hideTimer.isActive())
        m_hideTimer.start();
}

void BusyState::tick()
{
    // While background work is counted the tick does nothing and the timer keeps running, so a
    // later tick hides the animation once the count is zero.
    if (!m_hidePending || m_backgroundWork > 0)
        return;
    if (m_animation) {
        m_animation->hide();
        m_animation->stop();
    }
    m_hidePending = false;
    // The timer runs only while a hide is pending.
    m_hideTimer.stop();
}

void BusyState::releaseCursor()
{
    if (m_cursorPushed) {
        QApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
}

void BusyState::releaseFreeze()
{
    if (m_frozen)
        m_frozen->setUpdatesEnabled(true);
    // Cleared even when the guarded pointer has already become null because the widget was
    // destroyed.
    m_frozen = nullptr;
}

} // namespace parvela::ui
