/*
 * Connects a prepared report to a page preview: the preview gets the page count, a page size in
 * points and a callback that paints each page at the report's pixel scale, with the found-text
 * mark blended over it.
 */
#include "platform/report/ReportPages.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportPainter.h"
#include "platform/ui/PagePreview.h"

#include <QPainter>

namespace parvela::report {

namespace {
// The preview works in points, the report in pixels at 96 per inch.
constexpr qreal PointsPerPixel = 72.0 / 96.0;
} // namespace

void showReportPages(ui::PagePreview &preview, const PreparedReport *report, const PageMark *mark)
{
    const int count = report ? report->pageCount() : 0;
    // The first page's size is the one size handed over; with no report or no pages the size is
    // empty.
    const QSizeF size = count > 0 ? report->page(0).size * PointsPerPixel : QSizeF();
    preview.setPages(count, size, [report, mark](QPainter &painter, int page) {
        // The callback holds the report and mark pointers, so both must outlive it; page indices
        // past the report's current count are skipped.
        if (page >= report->pageCount())
            return;
        painter.scale(PointsPerPixel, PointsPerPixel);
        paintPage(painter, *report, page, 1.0);
        if (mark && mark->page == page && !mark->area.isEmpty()) {
            // Multiply blending tints the marked area without hiding the text beneath it.
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            painter.fillRect(mark->area, QColor(255, 230, 0));
        }
    });
}

void showMorePages(ui::PagePreview &preview, const PreparedReport *report, const PageMark *mark)
{
    // With nothing handed over yet, or no report, the full setup runs; otherwise only the count
    // changes and the existing callback stays.
    if (preview.pageCount() == 0 || !report)
        showReportPages(preview, report, mark);
    else
        preview.setPageCount(report->pageCount());
}

void showMark(ui::PagePreview &preview, const PageMark &mark)
{
    // The viewport is repainted even for an empty mark, so a previous mark's tint is painted away.
    preview.viewport()->update();
    if (mark.page >= 0 && !mark.area.isEmpty())
        preview.showArea(mark.page, QRectF(mark.area.topLeft() * PointsPerPixel, mark.area.size() * PointsPerPixel));
}

} // namespace parvela::report
