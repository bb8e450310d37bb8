#pragma once

#include <QColor>
#include <QRect>

class QPaintDevice;

// Colours as the settings store them: 32-bit values with red in the lowest byte; values with the
// top bit set name a system colour (the low byte is its index).
QColor ColorFromStored(quint32 stored);

// a × b / c rounded half away from zero, computed in 64 bits; -1 when c is 0.
int MulDiv(int a, int b, int c);

// The colour of the vertical line at x (0 to width) of a gradient from one colour to another in a
// number of steps.
QColor GradientLineColor(int x, int width, const QColor &from, const QColor &to, int steps);

// Paints a left-to-right gradient over the rectangle: one vertical line per pixel column, each in
// the colour of its step; equal colours fill the rectangle at once. A rectangle of no width or
// no steps paints nothing.
void FillGradient(QPaintDevice &device, const QRect &rect, quint32 from, quint32 to, int steps);
