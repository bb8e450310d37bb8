/*
 * Paints prepared pages with a QPainter. paintPage draws one page's display items in 96-per-inch
 * report pixels under a given scale. paintPages walks a range of pages onto a paged device,
 * setting each page's layout from its size and scaling by the device resolution. printReport puts
 * a printer into full-page mode and hands it to paintPages.
 */
#include "platform/report/ReportPainter.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportModel.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace parvela::report {

namespace {

// Inset in report pixels between a text box's edges and its text, horizontally and vertically.
constexpr double gapX = 2;
constexpr double gapY = 1;

// A font whose size comes out right under the painter's scale on a device of any resolution.
QFont deviceFont(const QFont &font, const QPaintDevice *device)
{
    QFont out = font;
    // The painter is scaled to the device, so the point size is divided by dpi / 96 to undo that
    // scale's effect on the font: on a 300 dpi device a 9 pt font is set to 2.88 pt. Fonts sized
    // in pixels keep their size.
    const double dpi = device ? device->logicalDpiY() : 96;
    if (font.pointSizeF() > 0)
        out.setPointSizeF(font.pointSizeF() * 96.0 / dpi);
    return out;
}

void paintFrame(QPainter &painter, const QRectF &rect, quint8 frame, const ItemStyle &style)
{
    // Each of the four edges is drawn only when its bit is set in frame.
    if (!frame)
        return;
    painter.setPen(QPen(style.frameColor, style.frameWidth));
    if (frame & DisplayItem::FrameLeft) painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame & DisplayItem::FrameRight) painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame & DisplayItem::FrameTop) painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame & DisplayItem::FrameBottom) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

} // namespace

void paintPage(QPainter &painter, const PreparedReport &report, int index, double scale)
{
    const PreparedPage &page = report.page(index);
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(QPointF(0, 0), page.size), Qt::white);
    // The font is set only when consecutive text items differ in style; -1 forces it for the first
    // text item.
    int currentStyle = -1;
    for (const DisplayItem &item : report.items(page)) {
        const ItemStyle &style = report.style(item.style);
        const QRectF rect = item.rect();
        switch (item.kind) {
        case DisplayItem::Text: {
            if (style.fillColor.isValid())
                painter.fillRect(rect, style.fillColor);
            paintFrame(painter, rect, item.frame, style);
            // A text item with no text still gets its fill and frame.
            if (item.textLength == 0)
                break;
            if (currentStyle != item.style) {
                painter.setFont(deviceFont(style.font, painter.device()));
                currentStyle = item.style;
            }
            painter.setPen(style.textColor);
            if (style.rotation == 0) {
                painter.drawText(rect.adjusted(gapX, gapY, -gapX, -gapY), item.alignment, report.text(page, item));
            } else {
                // Turned about the box's centre; a quarter turn lays the text along the box's height.
                painter.save();
                painter.translate(rect.center());
                painter.rotate(-style.rotation);
                // At 90 or 270 degrees the box's width and height are swapped so the text runs
                // along the box's height; the angle is negated, so positive values turn
                // counter-clockwise.
                const bool quarter = style.rotation % 180 != 0;
                const QSizeF size = quarter ? rect.size().transposed() : rect.size();
                const QRectF turned(QPointF(-size.width() / 2, -size.height() / 2), size);
                painter.drawText(turned.adjusted(gapX, gapY, -gapX, -gapY), item.alignment, report.text(page, item));
                painter.restore();
            }
            break;
        }
        case DisplayItem::Line:
            painter.setPen(QPen(style.frameColor, style.frameWidth));
            painter.drawLine(QPointF(item.x, item.y), QPointF(item.x + item.width, item.y + item.height));
            break;
        case DisplayItem::Rectangle:
        case DisplayItem::Ellipse:
        case DisplayItem::Pie:
            painter.setPen(QPen(style.frameColor, style.frameWidth));
            painter.setBrush(style.fillColor.isValid() ? QBrush(style.fillColor) : QBrush(Qt::NoBrush));
            if (item.kind == DisplayItem::Rectangle)
                painter.drawRect(rect);
            else if (item.kind == DisplayItem::Ellipse)
                painter.drawEllipse(rect);
            else
                painter.drawPie(rect, qint32(item.textStart), qint32(item.textLength));
            // The brush is cleared so a fill does not carry over to later items.
            painter.setBrush(Qt::NoBrush);
            break;
        case DisplayItem::Picture:
            // For pictures textStart is the index of the image in the report.
            painter.drawImage(rect, report.picture(int(item.textStart)));
            break;
        }
    }
    painter.restore();
}

bool paintPages(const PreparedReport &report, QPagedPaintDevice &device, int resolution, int first, int last,
                const PageProgress &progress)
{
    if (report.pageCount() == 0)
        return true;
    // A negative or too large last means the final page, and first is clamped into 0..last, so a
    // range of 5..2 prints only page 2.
    if (last < 0 || last >= report.pageCount())
        last = report.pageCount() - 1;
    first = std::clamp(first, 0, last);
    auto layoutOf = [](const PreparedPage &page) {
        const QSizeF mm(page.size.width() / pixelsPerMm, page.size.height() / pixelsPerMm);
        const bool landscape = mm.width() > mm.height();
        // The size is given portrait-way with the orientation set apart, so a 297 by 210 mm page
        // becomes a 210 by 297 size in Landscape, with no margins.
        const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch);
        return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    };
    // The first page's layout is set before begin() so the first page already has its size; each
    // later page sets its own before newPage().
    device.setPageLayout(layoutOf(report.page(first)));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = first; i <= last; ++i) {
        // The callback gets the pages done so far and the total; when it returns false, a
        // printer's job is aborted and true is returned, so a cancel does not count as a failure.
        if (progress && !progress(i - first, last - first + 1)) {
            if (auto *printer = dynamic_cast<QPrinter *>(&device))
                printer->abort();
            painter.end();
            return true;
        }
        if (i > first) {
            device.setPageLayout(layoutOf(report.page(i)));
            device.newPage();
        }
        // resolution / 96 maps report pixels to device pixels; a 600 dpi device gives a scale of
        // 6.25.
        paintPage(painter, report, i, resolution / 96.0);
    }
    return painter.end();
}

bool printReport(const PreparedReport &report, QPrinter &printer, int first, int last, const PageProgress &progress)
{
    // Full-page mode puts the painter's origin at the paper's corner, matching the zero margins of
    // the page layouts.
    printer.setFullPage(true);
    return paintPages(report, printer, printer.resolution(), first, last, progress);
}

} // namespace parvela::report
