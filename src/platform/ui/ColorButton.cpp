/*
 * A tool button that shows a colour swatch next to the colour's upper-case #RRGGBB name. A click
 * opens the colour dialog, and a confirmed choice updates the swatch, marks the button as chosen
 * and emits colorChosen. setColor on its own changes only the display.
 */
#include "platform/ui/ColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace parvela::ui {

ColorButton::ColorButton(const QColor &color, QWidget *parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setMinimumWidth(120);
    setColor(color);
    connect(this, &QToolButton::clicked, this, &ColorButton::choose);
}

void ColorButton::setColor(const QColor &color)
{
    m_color = color;
    QPixmap swatch(16, 16);
    swatch.fill(color);
    QPainter frame(&swatch);
    frame.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel grey frame on the outermost pixels of the 16 by 16 swatch.
    frame.drawRect(0, 0, 15, 15);
    frame.end();
    setIcon(swatch);
    setText(color.name().toUpper());
}

void ColorButton::choose()
{
    const QColor chosenColor = QColorDialog::getColor(m_color, this);
    // A cancelled dialog returns an invalid colour, and then nothing changes and nothing is
    // emitted.
    if (!chosenColor.isValid())
        return;
    m_chosen = true;
    setColor(chosenColor);
    emit colorChosen(chosenColor);
}

} // namespace parvela::ui
