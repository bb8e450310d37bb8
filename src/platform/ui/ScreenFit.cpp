/*
 * Grows a top-level window toward its size hint and moves it so that it and its frame lie within
 * its screen's available area. The frame's margins are measured from the outer and inner geometry,
 * or assumed when they are still zero.
 */
#include "platform/ui/ScreenFit.h"

#include <QScreen>
#include <QWidget>

namespace parvela::ui {

namespace {
// The window frame before the window system has drawn one: a title bar and thin borders.
const QMargins AssumedFrame(8, 32, 8, 8);
} // namespace

void fitWithinScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                     frame.bottom() - inner.bottom());
    if (margins.isNull())
        margins = AssumedFrame;
    const QSize room = area.marginsRemoved(margins).size();
    // The larger of the current size and the hint, capped to the room inside the margins. The
    // minimum size still wins, even where it overflows that room.
    const QSize size = window->size().expandedTo(window->sizeHint()).boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    QRect placed(window->pos() + QPoint(margins.left(), margins.top()), size);
    const QRect inside = area.marginsRemoved(margins);
    // Example: an area 1920 wide, side margins of 8 and a width of 1000 hold the inner left
    // between 8 and 912. std::max pins an over-wide window to the left edge.
    placed.moveLeft(std::clamp(placed.left(), inside.left(), std::max(inside.left(), inside.right() - size.width() + 1)));
    placed.moveTop(std::clamp(placed.top(), inside.top(), std::max(inside.top(), inside.bottom() - size.height() + 1)));
    const QPoint position = placed.topLeft() - QPoint(margins.left(), margins.top());
    if (position != window->pos())
        window->move(position);
}

} // namespace parvela::ui
