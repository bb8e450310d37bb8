/*
 * A scrollable preview of a column of equally sized pages, each drawn by a painter the caller
 * supplies. The page size is in points and is converted with the zoom and the screen's logical
 * DPI. On the vertical scroll bar each page takes its height plus a gap, and the current page is
 * the one whose slot holds the scroll position. Zoom changes keep the current page in view, and a
 * fit mode recomputes the zoom on each resize. paintEvent calls the painter only for pages in the
 * repainted area. noteCurrentPage emits currentPageChanged whenever scrolling lands on another
 * page.
 */
#include "platform/ui/PagePreview.h"

#include "platform/ui/SteadyScrollBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace parvela::ui {

namespace {
const int PageGap = 12;   // pixels between pages and round them
const QColor Backdrop(0x80, 0x80, 0x80);
} // namespace

PagePreview::PagePreview(QWidget *parent) : QAbstractScrollArea(parent)
{
    // paintEvent fills the viewport with the backdrop itself.
    viewport()->setAutoFillBackground(false);
    // More pages arriving change the range but seldom the slider.
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    verticalScrollBar()->setSingleStep(40);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { noteCurrentPage(); });
}

void PagePreview::setPages(int pageCount, const QSizeF &pageSize, PagePainter painter)
{
    m_pageCount = std::max(0, pageCount);
    m_pageSize = pageSize;
    m_painter = std::move(painter);
    // The count of pages painted starts again from zero for the new pages.
    m_painted = 0;
    updateScrollRange();
    // A fit mode chosen earlier recomputes the zoom for the new page size.
    applyFit();
    noteCurrentPage();
    viewport()->update();
}

void PagePreview::setPageCount(int pageCount)
{
    const int before = m_pageCount;
    m_pageCount = std::max(0, pageCount);
    updateScrollRange();
    noteCurrentPage();
    // The index of the page at the bottom edge of the view. The view repaints only when pages were
    // added or removed at or before it. E.g. with a 1000-pixel pitch, value 0 and a 700-pixel
    // view, lastInView is 0, so going from 5 to 6 pages does not repaint.
    const int lastInView = int((verticalScrollBar()->value() + viewport()->height()) / pagePitch());
    if (m_pageCount != before && std::min(before, m_pageCount) <= lastInView)
        viewport()->update();
}

QSizeF PagePreview::pagePixels() const
{
    // Points to pixels; e.g. at 100% and 96 DPI a 612-point-wide page is 816 pixels wide.
    const qreal factor = m_zoom / 100.0 * logicalDpiX() / 72.0;
    return m_pageSize * factor;
}

qreal PagePreview::pagePitch() const { return pagePixels().height() + PageGap; }

void PagePreview::setZoom(int percent)
{
    // An explicit zoom ends any fit mode, so later resizes leave it alone.
    m_fit = Fit::None;
    applyZoom(percent);
}

void PagePreview::applyZoom(int percent)
{
    // Clamped to the class's limits; an unchanged zoom changes and emits nothing.
    const int zoom = std::clamp(percent, MinimumZoom, MaximumZoom);
    if (zoom == m_zoom)
        return;
    // Taken before the zoom changes, because currentPage depends on the pitch.
    const int page = currentPage();
    m_zoom = zoom;
    updateScrollRange();
    setCurrentPage(page);
    viewport()->update();
    emit zoomChanged(m_zoom);
}

void PagePreview::fitPage()
{
    m_fit = Fit::Page;
    applyFit();
}

void PagePreview::fitWidth()
{
    m_fit = Fit::Width;
    applyFit();
}

void PagePreview::applyFit()
{
    if (m_fit == Fit::None || m_pageSize.isEmpty())
        return;
    const QSizeF atHundred = m_pageSize * (logicalDpiX() / 72.0);
    // e.g. an 816-pixel-wide page (at 100%) in a 432-pixel viewport gives (432 - 24) / 816 = 0.5.
    const qreal across = (viewport()->width() - 2 * PageGap) / atHundred.width();
    const qreal down = (viewport()->height() - 2 * PageGap) / atHundred.height();
    // The page fit takes the smaller ratio so the whole page shows; floor keeps rounding from
    // overshooting, so 0.5 becomes 50%.
    applyZoom(int(std::floor((m_fit == Fit::Page ? std::min(across, down) : across) * 100)));
}

int PagePreview::currentPage() const
{
    if (m_pageCount == 0)
        return 0;
    // Adding half a pitch rounds to the nearest page start: a page becomes current once its top is
    // within half a pitch of the scroll position.
    return std::clamp(int((verticalScrollBar()->value() + pagePitch() / 2) / pagePitch()), 0, m_pageCount - 1);
}

void PagePreview::setCurrentPage(int page)
{
    if (m_pageCount == 0)
        return;
    page = std::clamp(page, 0, m_pageCount - 1);
    // Page n starts n pitches down, counted from the top of its leading gap.
    verticalScrollBar()->setValue(int(std::lround(page * pagePitch())));
}

void PagePreview::showArea(int page, const QRectF &area)
{
    if (m_pageCount == 0)
        return;
    page = std::clamp(page, 0, m_pageCount - 1);
    setCurrentPage(page);
    const qreal factor = pagePixels().width() / m_pageSize.width();
    // The area is in page units; the view scrolls down only when the area's bottom, plus the gaps,
    // lies below the view.
    const qreal bottom = page * pagePitch() + PageGap + area.bottom() * factor + PageGap;
    QScrollBar *down = verticalScrollBar();
    if (bottom > down->value() + viewport()->height())
        down->setValue(int(bottom) - viewport()->height());
    const qreal right = PageGap + area.right() * factor + PageGap;
    QScrollBar *across = horizontalScrollBar();
    // Across, it scrolls just far enough to show the right edge, or else back to the left edge.
    if (right > across->value() + viewport()->width())
        across->setValue(int(right) - viewport()->width());
    else if (area.left() * factor < across->value())
        across->setValue(int(area.left() * factor));
}

void PagePreview::noteCurrentPage()
{
    const int page = currentPage();
    // Emits only when the page actually changes, however often the scroll bar moves.
    if (page == m_shownPage)
        return;
    m_shownPage = page;
    emit currentPageChanged(page);
}

void PagePreview::updateScrollRange()
{
    const QSizeF page = pagePixels();
    // All pages plus one closing gap, capped at INT_MAX so a very long document does not overflow
    // the scroll bar's int range.
    const qreal total = m_pageCount * pagePitch() + PageGap;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(std::min<qreal>(total - viewport()->height(), INT_MAX))));
    horizontalScrollBar()->setPageStep(viewport()->width());
    // The page width plus both gaps, less the view; zero when the page fits.
    horizontalScrollBar()->setRange(0, std::max(0, int(page.width() + 2 * PageGap - viewport()->width())));
}

void PagePreview::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    // A fit zoom follows the new viewport size.
    applyFit();
}

// Only the pages that meet the view are painted.
void PagePreview::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Backdrop);
    if (m_pageCount == 0 || !m_painter)
        return;
    const QSizeF page = pagePixels();
    const qreal pitch = pagePitch();
    const int top = verticalScrollBar()->value();
    // A page narrower than the view is centred; a wider one starts one gap from the left, shifted
    // by the horizontal scroll.
    const qreal left = std::max<qreal>(PageGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    // The first page that can reach the top of the view; the loop stops at the first page that
    // starts below the view's bottom.
    const int first = std::max(0, int((top - PageGap) / pitch));
    for (int index = first; index < m_pageCount; ++index) {
        const qreal y = PageGap + index * pitch - top;
        if (y > viewport()->height())
            break;
        const QRectF sheet(left, y, page.width(), page.height());
        // Pages outside the repainted rect are neither drawn nor counted.
        if (!sheet.intersects(event->rect()))
            continue;
        // A dark rectangle offset by 3 pixels behind the white sheet forms its shadow.
        painter.fillRect(sheet.translated(3, 3), QColor(0x40, 0x40, 0x40));
        painter.fillRect(sheet, Qt::white);
        painter.save();
        painter.setClipRect(sheet);
        painter.translate(sheet.topLeft());
        const qreal factor = page.width() / m_pageSize.width();
        // The painter then works in page units, scaled from points to pixels and clipped to the
        // sheet; the state is restored before the next page.
        painter.scale(factor, factor);
        m_painter(painter, index);
        painter.restore();
        ++m_painted;
    }
}

} // namespace parvela::ui
