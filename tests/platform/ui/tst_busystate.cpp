// The busy indicator: the hourglass is pushed once and always popped, the animation outlives
// the busy period until the next tick, the frozen area is released when the program is idle.
#include "platform/ui/BusyAnimation.h"
#include "platform/ui/BusyState.h"
#include "support/EventLoops.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

using parvela::ui::BusyAnimation;
using parvela::ui::BusyState;
using parvela::testing::runUntilIdle;

class TestBusyState : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    void busyTwiceThenIdleLeavesNoOverrideCursor()
    {
        BusyState busy;
        busy.setBusy(true);
        busy.setBusy(true);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        runUntilIdle();
        QVERIFY(!QApplication::overrideCursor());
    }

    void animationStaysUntilTheTimerTicks()
    {
        QWidget statusBar;
        auto *animation = new BusyAnimation(&statusBar);
        statusBar.show();
        BusyState busy;
        busy.setAnimation(animation);
        busy.beginAction();
        QVERIFY(animation->isVisible());
        QVERIFY(animation->isPlaying());
        runUntilIdle();
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(animation->isVisible());
        QVERIFY(busy.hideTimerArmed());
        QTRY_VERIFY_WITH_TIMEOUT(!animation->isVisible(), 5000);
        QVERIFY(!animation->isPlaying());
        QVERIFY(!busy.hideTimerArmed());
    }

    // Work off the window's thread plays the animation, without the hourglass, through idle
    // moments and the timer's ticks, until the last piece of work ends.
    void backgroundWorkKeepsTheAnimation()
    {
        QWidget statusBar;
        auto *animation = new BusyAnimation(&statusBar);
        statusBar.show();
        BusyState busy;
        busy.setAnimation(animation);
        busy.beginBackgroundWork();
        busy.beginBackgroundWork();
        QVERIFY(animation->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        busy.setBusy(true);
        runUntilIdle();
        busy.endBackgroundWork();
        QTest::qWait(BusyState::HideAnimationMilliseconds * 2);
        QVERIFY(animation->isVisible());
        busy.endBackgroundWork();
        QTRY_VERIFY_WITH_TIMEOUT(!animation->isVisible(), 5000);
    }

    void actionFreezesTheAreaUntilIdle()
    {
        QWidget area;
        BusyState busy;
        busy.setFrozenArea(&area);
        busy.beginAction();
        QVERIFY(!area.updatesEnabled());
        busy.beginAction();
        runUntilIdle();
        QVERIFY(area.updatesEnabled());
        QVERIFY(!busy.isFrozen());
    }

    // A modal loop run inside an action is idle while it waits: the hourglass goes there, and
    // the action's end leaves none behind.
    void nestedModalLoopReleasesTheHourglass()
    {
        BusyState busy;
        busy.setBusy(true);
        bool hourglassInsideLoop = true;
        QEventLoop modal;
        QTimer::singleShot(30, &modal, [&] {
            hourglassInsideLoop = QApplication::overrideCursor() != nullptr;
            modal.quit();
        });
        modal.exec(QEventLoop::DialogExec);
        QVERIFY(!hourglassInsideLoop);
        busy.setBusy(true);
        runUntilIdle();
        QVERIFY(!QApplication::overrideCursor());
    }

    void destroyedWhileBusyPopsItsCursor()
    {
        {
            BusyState busy;
            busy.setBusy(true);
        }
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestBusyState)
#include "tst_busystate.moc"
