// A long document laid out a slice at a time while the event loop turns: whatever else fell due
// while a slice worked runs before the next slice, and the whole document gets laid out.
#include "platform/ui/SlicedTextLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>

namespace {

// Sees every timer event the application delivers, before its receiver does.
class TimerEvents : public QObject {
public:
    explicit TimerEvents(std::function<void(QObject *)> seen) : m_seen(std::move(seen)) { qApp->installEventFilter(this); }
    ~TimerEvents() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            m_seen(watched);
        return false;
    }

private:
    std::function<void(QObject *)> m_seen;
};

} // namespace

class TestSlicedTextLayout : public QObject {
    Q_OBJECT
private slots:
    void otherTimersRunBetweenSlices();
};

// A 1 ms timer (a caret, a progress bar) stands for the rest of the window: once a slice has worked
// past its moment, it runs before the next slice does.
void TestSlicedTextLayout::otherTimersRunBetweenSlices()
{
    QTextEdit editor;
    editor.resize(500, 300);
    editor.show();
    QString text;
    for (int i = 0; i < 60000; ++i)
        text += QStringLiteral("Llamar a %1 por la factura de Muñoz\n").arg(i);
    editor.setPlainText(text);
    QTimer other;
    other.setInterval(1);
    QTimer poll;
    poll.setInterval(5);
    QElapsedTimer clock;
    clock.start();
    qint64 lastSliceAt = -1;
    int slices = 0;
    int slicesWithoutOther = 0;
    const TimerEvents events([&](QObject *receiver) {
        if (receiver == &other) {
            lastSliceAt = -1;
        } else if (receiver != &poll && qobject_cast<QTimer *>(receiver)) {
            // A slice right after one that took over 2 ms, with nothing in between.
            if (lastSliceAt >= 0 && clock.elapsed() - lastSliceAt > 2)
                ++slicesWithoutOther;
            lastSliceAt = clock.elapsed();
            ++slices;
        }
    });
    other.start();
    parvela::ui::SlicedTextLayout::watch(editor.document());
    QEventLoop loop;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!parvela::ui::SlicedTextLayout::isLayingOut(editor.document()))
            loop.quit();
    });
    poll.start();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(!parvela::ui::SlicedTextLayout::isLayingOut(editor.document()));
    QVERIFY2(slices > 10, qPrintable(QString::number(slices)));
    QCOMPARE(slicesWithoutOther, 0);
}

QTEST_MAIN(TestSlicedTextLayout)
#include "tst_slicedtextlayout.moc"
