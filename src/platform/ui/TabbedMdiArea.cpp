/*
 * Sets up a QMdiArea whose windows show as movable, closable tabs in document mode, over a
 * background in the palette's base colour. An optional picture is painted centred on top of that
 * background. Setting the picture only stores it and asks for a repaint; paintEvent scales a copy
 * of it to fit when needed.
 */
#include "platform/ui/TabbedMdiArea.h"

#include <QEvent>
#include <QPainter>
#include <QTabBar>

namespace parvela::ui {

TabbedMdiArea::TabbedMdiArea(QWidget *parent) : QMdiArea(parent)
{
    setViewMode(QMdiArea::TabbedView);
    setTabsMovable(true);
    setTabsClosable(true);
    setDocumentMode(true);
    setBackground(palette().color(QPalette::Base));
}

void TabbedMdiArea::changeEvent(QEvent *event)
{
    QMdiArea::changeEvent(event);
    const bool plain = background().style() == Qt::SolidPattern;   // not a picture laid as the brush
    const QEvent::Type type = event->type();
    // Only a solid brush follows a change of palette or style, so a patterned or textured
    // background brush set through setBackground is left as it is.
    if (plain && (type == QEvent::PaletteChange || type == QEvent::StyleChange))
        setBackground(palette().color(QPalette::Base));
}

void TabbedMdiArea::setBackgroundPicture(const QImage &picture)
{
    m_picture = picture;
    viewport()->update();
}

void TabbedMdiArea::paintEvent(QPaintEvent *event)
{
    QMdiArea::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(viewport());
    const QSize room = viewport()->size();
    QImage picture = m_picture;
    // A picture larger than the viewport in either direction shrinks to fit while keeping its
    // shape; a smaller one keeps its own size and is never enlarged.
    if (picture.width() > room.width() || picture.height() > room.height())
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Centring: a 200-pixel-wide picture in a 600-pixel-wide viewport starts at x = (600 - 200) /
    // 2 = 200.
    const QPoint corner((room.width() - picture.width()) / 2, (room.height() - picture.height()) / 2);
    painter.drawImage(corner, picture);
}

} // namespace parvela::ui
