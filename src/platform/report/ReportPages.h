#pragma once

#include <QRectF>

namespace parvela::ui {
class PagePreview;
}

namespace parvela::report {

class PreparedReport;

// An area of one page (counting from 0, in report pixels) painted over in yellow: text that was found.
struct PageMark {
    int page = -1;
    QRectF area;
};

// Hands a prepared report's pages to a page preview, which paints them as they come into view.
// Called again when the report has grown; the mark, when given, is read each time a page is painted.
void showReportPages(ui::PagePreview &preview, const PreparedReport *report, const PageMark *mark = nullptr);

// The report has grown since the pages were handed over: the preview learns the new count and
// repaints only if a new page is in view.
void showMorePages(ui::PagePreview &preview, const PreparedReport *report, const PageMark *mark = nullptr);

// Shows the marked area: its page, scrolled into view.
void showMark(ui::PagePreview &preview, const PageMark &mark);

} // namespace parvela::report
