/*
 * Shows one prepared page inside a scroll area. ReportPreview keeps the page number (from 1), the
 * zoom and the zoom mode, and each change goes through layoutPage. layoutPage works out the scale
 * from the page size, the viewport and the screen's resolution, then resizes the PageCanvas child
 * to match. The canvas draws the page through paintPage with that scale, then tints the
 * highlighted area when the marked page is the one shown. The canvas and the preview share the
 * report pointer, the page index and the scale.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportPainter.h"

#include <QPainter>
#include <QScrollBar>

namespace parvela::report {

// The sheet of paper on the grey desk.
class PageCanvas : public QWidget {
public:
    explicit PageCanvas(QWidget *parent) : QWidget(parent) {}
    // Shared with ReportPreview, which sets it in setReport; null draws nothing.
    const PreparedReport *report = nullptr;
    // Index counting from 0, set by layoutPage.
    int page = 0;
    // Device pixels per report pixel: the zoom times the screen's factor.
    double scale = 1;
    // Counted from 0 like page; -1 when nothing is marked.
    int markedPage = -1;
    QRectF marked;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // layoutPage also sets an index past the end when the report has no pages, so the canvas
        // stays blank.
        if (!report || page >= report->pageCount())
            return;
        paintPage(painter, *report, page, scale);
        if (page == markedPage && !marked.isEmpty()) {
            // Multiply tints white paper yellow and leaves dark text dark, so the marked text
            // stays readable.
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            // The area is in report pixels; at scale 1.5 a mark at (100, 40) sized 200×20 covers
            // (150, 60) sized 300×30.
            painter.fillRect(QRectF(marked.topLeft() * scale, marked.size() * scale), QColor(255, 230, 0));
        }
    }
};

ReportPreview::ReportPreview(QWidget *parent) : QScrollArea(parent), m_canvas(new PageCanvas(this))
{
    setObjectName(QStringLiteral("frxPreview"));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    setFrameShape(QFrame::NoFrame);
    setWidget(m_canvas);
    // The canvas keeps the size layoutPage gives it, so a page larger than the viewport gets
    // scroll bars.
    setWidgetResizable(false);
}

void ReportPreview::setReport(const PreparedReport *report)
{
    m_report = report;
    m_canvas->report = report;
    m_page = 1;
    layoutPage();
}

void ReportPreview::refresh()
{
    layoutPage();
}

int ReportPreview::pageCount() const
{
    return m_report ? m_report->pageCount() : 0;
}

void ReportPreview::setPageNumber(int page)
{
    // The max keeps the upper bound at least 1 for an empty report, where clamp needs lo ≤ hi;
    // with 5 pages, 9 becomes 5 and 0 becomes 1.
    m_page = std::clamp(page, 1, std::max(1, pageCount()));
    layoutPage();
    verticalScrollBar()->setValue(0);
    emit pageChanged(m_page);
}

void ReportPreview::setZoom(double zoom)
{
    // An explicit factor leaves the fit modes, so a later resize keeps this zoom.
    m_zoom = std::clamp(zoom, 0.1, 10.0);
    m_mode = ZoomMode::Factor;
    layoutPage();
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    layoutPage();
}

void ReportPreview::setHighlight(int page, const QRectF &area)
{
    m_canvas->markedPage = page - 1;
    m_canvas->marked = area;
    if (area.isEmpty()) {
        m_canvas->update();
        return;
    }
    // The page is laid out before the area is scaled, because in the fit modes the scale depends
    // on that page's size.
    if (page != m_page)
        setPageNumber(page);
    m_canvas->update();
    const QRectF shown(area.topLeft() * m_canvas->scale, area.size() * m_canvas->scale);
    // Half the area's size plus 40 pixels on each side of its centre, so the whole mark and some
    // space around it are brought into view when it fits.
    ensureVisible(int(shown.center().x()), int(shown.center().y()), int(shown.width() / 2) + 40, int(shown.height() / 2) + 40);
}

QRectF ReportPreview::highlight() const
{
    return m_canvas->marked;
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The fit modes depend on the viewport's size, so each resize refits.
    layoutPage();
}

void ReportPreview::layoutPage()
{
    const int index = m_page - 1;
    m_canvas->page = index;
    if (!m_report || index >= m_report->pageCount()) {
        m_canvas->resize(1, 1);
        m_canvas->update();
        return;
    }
    const QSizeF page = m_report->page(index).size;
    // Leaves 24 pixels of room around a fitted page.
    const QSizeF room = QSizeF(viewport()->size()) - QSizeF(24, 24);
    // Report pixels are 96 per inch; on a 144 dpi screen this is 1.5.
    const double screen = logicalDpiX() / 96.0;
    // PageWidth: with room 800 wide, a page 800 report pixels wide and screen 1, zoom is 1; the
    // result is never below 0.1.
    if (m_mode == ZoomMode::PageWidth)
        m_zoom = std::max(0.1, room.width() / (page.width() * screen));
    else if (m_mode == ZoomMode::WholePage)
        m_zoom = std::max(0.1, std::min(room.width() / (page.width() * screen), room.height() / (page.height() * screen)));
    // In Factor mode m_zoom stays as setZoom left it.
    m_canvas->scale = m_zoom * screen;
    m_canvas->resize((page * m_canvas->scale).toSize());
    m_canvas->update();
}

} // namespace parvela::report
