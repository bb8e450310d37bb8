#pragma once

#include <QRect>
#include <QtGlobal>

class QPaintDevice;

// Paints a left-to-right gradient over the rectangle between two colours as the settings store
// them (red in the lowest byte, or a system colour), in a number of steps: one vertical line per
// pixel column, each in the colour of its step; equal colours fill the rectangle at once.
void FillGradient(QPaintDevice &device, const QRect &rect, qint64 from, qint64 to, int steps);
