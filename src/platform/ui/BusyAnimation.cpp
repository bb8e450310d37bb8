/*
 * Draws a looping busy indicator in which a timer advances a frame counter through FrameCount
 * steps and repaints. Each paint draws up to BlockCount rounded blocks trailing behind the current
 * frame, fading toward the tail. play starts the timer only when it is idle. stop halts the timer
 * and rewinds to frame 0, so the next run starts again from the left edge.
 */
#include "platform/ui/BusyAnimation.h"

#include <QPainter>

namespace parvela::ui {

namespace {
constexpr int FrameMilliseconds = 90;
constexpr int BlockCount = 5;
} // namespace

BusyAnimation::BusyAnimation(QWidget *parent) : QWidget(parent)
{
    resize(100, 16);
    m_frames.setInterval(FrameMilliseconds);
    connect(&m_frames, &QTimer::timeout, this, [this] {
        // Wraps around, so with eight frames frame 7 is followed by frame 0.
        m_frame = (m_frame + 1) % FrameCount;
        update();
    });
}

void BusyAnimation::play()
{
    if (!m_frames.isActive())
        m_frames.start();
}

void BusyAnimation::stop()
{
    m_frames.stop();
    m_frame = 0;
}

// A run of blocks sliding from left to right, the leading one brightest.
void BusyAnimation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().button());
    // The width is split into one slot per frame: at 100 pixels wide each slot is 12.5 pixels.
    const qreal slot = width() / qreal(FrameCount);
    const QColor lead = palette().highlight().color();
    for (int i = 0; i < BlockCount; ++i) {
        // Block i sits i slots behind the leading block. At frame 1, blocks 2 to 4 would fall at
        // negative positions and are skipped, so the run grows in from the left edge.
        const int position = m_frame - i;
        if (position < 0)
            continue;
        QColor colour = lead;
        // With five blocks the opacity falls 1.0, 0.8, 0.6, 0.4, 0.2 from the lead to the tail.
        colour.setAlphaF(1.0 - i / qreal(BlockCount));
        const QRectF block(position * slot + 2, 3, slot - 4, height() - 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(block, 2, 2);
    }
}

} // namespace parvela::ui
