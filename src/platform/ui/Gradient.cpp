/*
 * Resolves both stored colours against the application palette, builds a single row of gradient
 * pixels at the rectangle's width, and draws it stretched only vertically over the rectangle,
 * through a painter opened on the device for this call.
 */
#include "platform/ui/Gradient.h"

#include "platform/ui/ListHeader.h"

#include <QApplication>
#include <QPainter>

void FillGradient(QPaintDevice &device, const QRect &rect, qint64 from, qint64 to, int steps)
{
    const QPalette palette = QApplication::palette();
    const QImage line = parvela::ui::horizontalGradient(rect.width(), parvela::ui::colorFromColorRef(from, palette),
                                                        parvela::ui::colorFromColorRef(to, palette), steps);
    QPainter painter(&device);
    painter.drawImage(QRect(rect.left(), rect.top(), line.width(), rect.height()), line);
}
