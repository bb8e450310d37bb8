/*
 * Turns stored colour values into QColors and paints left-to-right gradients. FillGradient
 * resolves both stored colours, then asks GradientLineColor for each pixel column.
 * GradientLineColor maps the column to a step and interpolates each channel with MulDiv's rounded
 * integer division. Stored values with the top bit set are read from the application palette at
 * the moment of the call.
 */
#include "app/Gradient.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace {
// The system colour indices the settings may hold, by the palette role that stands for them.
QPalette::ColorRole systemRole(int index)
{
    switch (index) {
    case 5: return QPalette::Base;            // window background
    case 8: return QPalette::Text;            // window text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;         // button face
    case 18: return QPalette::ButtonText;
    case 16: return QPalette::Dark;           // button shadow
    case 20: return QPalette::Light;          // button highlight
    // Any index not listed falls back to the window colour.
    default: return QPalette::Window;
    }
}
} // namespace

QColor ColorFromStored(quint32 stored)
{
    // The top bit selects a palette colour. For example, 0x8000000D gives index 13, which is
    // Highlight.
    if (stored & 0x80000000u)
        return QApplication::palette().color(systemRole(int(stored & 0xFF)));
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(int(stored & 0xFF), int((stored >> 8) & 0xFF), int((stored >> 16) & 0xFF));
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * b;
    // Adding half the divisor before dividing the magnitudes rounds half away from zero.
    // MulDiv(5,1,2) gives (5+1)/2 = 3, and MulDiv(-5,1,2) gives -3.
    const qint64 half = (c > 0 ? c : -c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const qint64 magnitude = ((product < 0 ? -product : product) + half) / (c > 0 ? c : -c);
    return int(negative ? -magnitude : magnitude);
}

QColor GradientLineColor(int x, int width, const QColor &from, const QColor &to, int steps)
{
    const float factor = float(steps) / float(width);
    // The step is truncated: width 200 with 64 steps puts x=100 at t=32.
    const int t = int(float(x) * factor);
    // From red 0 to 255 at t=32 of 64: MulDiv(32,255,64) = (8160+32)/64 = 128.
    const auto channel = [&](int start, int end) { return (start + MulDiv(t, end - start, steps)) & 0xFF; };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

void FillGradient(QPaintDevice &device, const QRect &rect, quint32 from, quint32 to, int steps)
{
    const QColor start = ColorFromStored(from);
    const QColor end = ColorFromStored(to);
    QPainter painter(&device);
    if (start == end) {
        painter.fillRect(rect, start);
        return;
    }
    const int width = rect.width();
    if (width <= 0 || steps <= 0)
        return;
    // At x equal to width, t equals steps, so the last line has exactly the end colour.
    for (int x = 0; x <= width; ++x) {
        painter.setPen(GradientLineColor(x, width, start, end, steps));
        painter.drawLine(rect.left() + x, rect.top(), rect.left() + x, rect.bottom());
    }
}
