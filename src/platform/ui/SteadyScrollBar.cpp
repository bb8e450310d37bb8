/*
 * Skips repaints for range and step changes that leave the slider's rectangle and scrollability as
 * last painted. All other changes go through as usual.
 */
#include "platform/ui/SteadyScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace parvela::ui {

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    const bool rangeOrSteps = change == SliderRangeChange || change == SliderStepsChange;
    // Until the first paint there is no recorded look, so every change passes.
    if (rangeOrSteps && m_painted && *m_painted == look())
        return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    m_painted = look();
    QScrollBar::paintEvent(event);
}

SteadyScrollBar::Look SteadyScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            minimum() < maximum()};
}

} // namespace parvela::ui
