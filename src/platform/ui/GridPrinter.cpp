/*
 * Lays out a grid for paged output and paints it. The constructor reads the view's visible columns
 * once, in header order, with their widths converted to points. layOut then splits those columns
 * into bands one page wide and works out how many rows fit on a page. Page numbers run through
 * every band of one block of rows before moving to the next block, so paintPage can work out any
 * page's columns and first row arithmetically. print scales the painter so that every constant
 * here is in points, whatever the device's resolution.
 */
#include "platform/ui/GridPrinter.h"

#include "platform/system/ShownFailure.h"
#include "platform/text/Translate.h"
#include "platform/ui/GridCells.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>
#include <stdexcept>

namespace parvela::ui {

namespace {
// Sizes in points.
const qreal CellFontSize = 8;
const qreal TitleFontSize = 10;
const qreal RowHeight = 12;
const qreal CellPadding = 2;
const qreal TitleHeight = 20;
const qreal FooterHeight = 16;
// 18 points from the paper's top and bottom edges, which is where the title and the page number
// sit.
const qreal HeaderFooterDistance = 18;   // 6.35 mm from the page's edge
const QColor CaptionShade(0xd9, 0xd9, 0xd9);
const QColor LineColour(0x80, 0x80, 0x80);

// A font of the size in points on a painter whose coordinates are points, whatever the device's
// resolution.
QFont pointFont(const QFont &base, qreal points, const QPainter &painter, bool bold = false)
{
    // Because print scales the painter by dpi/72, the point size is shrunk by 72/dpi to cancel
    // that scaling; at 600 dpi an 8-point font is set to 0.96 and comes out at 8 points after the
    // scale. Without a device, 72 dpi is assumed and the size is unchanged.
    QFont font(base);
    const qreal dpi = painter.device() ? painter.device()->logicalDpiY() : 72.0;
    font.setPointSizeF(points * 72.0 / dpi);
    font.setBold(bold);
    return font;
}

} // namespace

GridPrinter::GridPrinter(const QAbstractItemView *view, const QString &title)
    : m_view(view), m_title(title), m_printedAt(QDateTime::currentDateTime())
{
    // Letter paper in landscape with 36-point margins; every size in this class is in points.
    m_layout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    if (m_view)
        fetchAllRows(m_view->model());
    // Columns must be read before layOut, which groups them into bands.
    readColumns();
    layOut();
}

void GridPrinter::setPageLayout(const QPageLayout &layout)
{
    m_layout = layout;
    // Points are forced because gridArea and all the size constants assume them.
    m_layout.setUnits(QPageLayout::Point);
    layOut();
}

QSizeF GridPrinter::pageSize() const { return m_layout.fullRect(QPageLayout::Point).size(); }

// The visible columns in the order the grid shows them, as wide as there (screen pixels to points).
void GridPrinter::readColumns()
{
    m_columns.clear();
    const QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
    if (!model)
        return;
    const QHeaderView *header = columnHeader(m_view);
    // At 96 dpi a 100-pixel column becomes 75 points; the max guards against a zero dpi.
    const qreal toPoints = 72.0 / std::max(1, m_view->logicalDpiX());
    for (int c = 0; c < model->columnCount(); ++c) {
        // The loop index is used as a visual position; without a header, columns are taken in
        // model order at 100 pixels each.
        const int logical = header ? header->logicalIndex(c) : c;
        if (header && header->isSectionHidden(logical))
            continue;
        const int pixels = header ? header->sectionSize(logical) : 100;
        m_columns.append(Column{logical, model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString(),
                          std::max<qreal>(pixels * toPoints, 2 * CellPadding + 4)});
    }
}

QRectF GridPrinter::gridArea() const
{
    const QRectF paint = m_layout.paintRect(QPageLayout::Point);
    // The page's paint rectangle minus a 20-point title strip at the top and a 16-point strip at
    // the bottom for the page number.
    return paint.adjusted(0, TitleHeight, 0, -FooterHeight);
}

// Columns go into bands as wide as the page; rows into pages as tall as the grid area.
void GridPrinter::layOut()
{
    const QRectF area = gridArea();
    m_bands.clear();
    qreal used = 0;
    for (const Column &column : std::as_const(m_columns)) {
        // A column that would overflow the page width starts a new band, unless the current band
        // is still empty, so a column wider than the page gets a band of its own. For example, on
        // a 720-point area, columns of 300, 300 and 200 give the bands [300, 300] and [200].
        if (m_bands.isEmpty() || (used + column.width > area.width() && used > 0)) {
            m_bands.append(QList<Column>());
            used = 0;
        }
        m_bands.last().append(column);
        used += column.width;
    }
    // A band of columns that are empty on every row would add a blank page to each page of rows.
    if (m_bands.size() > 1) {
        QList<QList<Column>> withData = m_bands;
        withData.removeIf([this](const QList<Column> &band) { return !holdsData(band); });
        // If every band is empty, all of them are kept rather than printing none.
        if (!withData.isEmpty())
            m_bands = withData;
    }
    if (m_bands.isEmpty())
        m_bands.append(QList<Column>());
    // One row height is kept for the captions; for example, Letter landscape with 36-point margins
    // gives a 504-point area, and (504 − 12) / 12 yields 41 rows. At least one row fits on a page
    // whatever the height.
    m_rowsPerPage = std::max(1, int(std::floor((area.height() - RowHeight) / RowHeight)));
}

bool GridPrinter::holdsData(const QList<Column> &band) const
{
    const QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
    // This scans every row, stopping at the first non-empty displayed text in the band.
    for (int row = 0; model && row < model->rowCount(); ++row) {
        for (const Column &column : band) {
            if (!shownText(m_view, model->index(row, column.logical)).isEmpty())
                return true;
        }
    }
    return false;
}

int GridPrinter::rowCount() const
{
    return m_view && m_view->model() ? m_view->model()->rowCount() : 0;
}

int GridPrinter::pageCount() const
{
    // The row pages are rounded up, with at least one page even for an empty grid; for example,
    // 100 rows at 41 per page over 2 bands gives 3 × 2 = 6 pages.
    const int rowPages = std::max(1, (rowCount() + m_rowsPerPage - 1) / m_rowsPerPage);
    return rowPages * int(m_bands.size());
}

void GridPrinter::paintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    const int bandCount = int(m_bands.size());
    // With 2 bands, page 3 is band 1 of the second block of rows, so it starts at row 41 when 41
    // rows fit on a page.
    const QList<Column> &band = m_bands.at(page % bandCount);
    const int firstRow = (page / bandCount) * m_rowsPerPage;
    // save and restore keep the pen and font changes from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintTitle(painter, page);
    const qreal top = gridArea().top();
    // The captions take the first row height of the grid area, and the data rows start one row
    // below them.
    paintCaptions(painter, band, top);
    paintRows(painter, band, firstRow, top + RowHeight);
    painter.restore();
}

// The title and the time of printing above the grid, the page number under it.
void GridPrinter::paintTitle(QPainter &painter, int page) const
{
    const QRectF full = m_layout.fullRect(QPageLayout::Point);
    const QRectF paint = m_layout.paintRect(QPageLayout::Point);
    const QFont base = m_view ? m_view->font() : QFont();
    // The header strip runs from 18 points below the paper's top down to the bottom of the title
    // strip.
    const QRectF header(paint.left(), HeaderFooterDistance, paint.width(), paint.top() + TitleHeight - HeaderFooterDistance);
    painter.setPen(Qt::black);
    painter.setFont(pointFont(base, TitleFontSize, painter, true));
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    painter.setFont(pointFont(base, CellFontSize, painter));
    const QLocale locale;
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter,
                     locale.toString(m_printedAt.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                         + locale.toString(m_printedAt.time(), QLocale::ShortFormat));
    // The footer strip runs from the bottom of the paint rectangle down to 18 points above the
    // paper's bottom edge.
    const QRectF footer(paint.left(), paint.bottom(), paint.width(), full.height() - HeaderFooterDistance - paint.bottom());
    painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter,
                     text::translate(QStringLiteral("Página %1 de %2")).arg(page + 1).arg(pageCount()));
}

void GridPrinter::paintCaptions(QPainter &painter, const QList<Column> &band, qreal top) const
{
    const QFont font = pointFont(m_view ? m_view->font() : QFont(), CellFontSize, painter, true);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    qreal left = gridArea().left();
    for (const Column &column : band) {
        const QRectF cell(left, top, column.width, RowHeight);
        // Each caption cell is shaded and framed, and its text is elided to fit inside the
        // padding.
        painter.fillRect(cell, CaptionShade);
        painter.setPen(LineColour);
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        const QRectF inner = cell.adjusted(CellPadding, 0, -CellPadding, 0);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(column.caption, Qt::ElideRight, inner.width()));
        left += column.width;
    }
}

void GridPrinter::paintRows(QPainter &painter, const QList<Column> &band, int firstRow, qreal top) const
{
    const QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
    if (!model)
        return;
    const QFont font = pointFont(m_view->font(), CellFontSize, painter);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    // The last page of rows stops at the model's row count.
    const int lastRow = std::min(rowCount(), firstRow + m_rowsPerPage);
    for (int row = firstRow; row < lastRow; ++row) {
        qreal left = gridArea().left();
        const qreal y = top + (row - firstRow) * RowHeight;
        for (const Column &column : band) {
            const QRectF cell(left, y, column.width, RowHeight);
            painter.setPen(LineColour);
            // Only a line under each cell is drawn, so the data rows carry no vertical rules.
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            const QModelIndex index = model->index(row, column.logical);
            const QRectF inner = cell.adjusted(CellPadding, 0, -CellPadding, 0);
            painter.setPen(Qt::black);
            // Text and alignment come from shownText and shownAlignment, so cells print as the
            // view displays them; the text is elided on the right when too long.
            painter.drawText(inner, int(shownAlignment(m_view, index)),
                             metrics.elidedText(shownText(m_view, index), Qt::ElideRight, inner.width()));
            left += column.width;
        }
    }
}

void GridPrinter::print(QPagedPaintDevice *device) const
{
    // The layout is set on the device before the painter opens it, so the pages come out with this
    // paper and margins.
    device->setPageLayout(m_layout);
    QPainter painter(device);
    if (!painter.isActive())
        throw system::ShownFailure(text::translate(QStringLiteral("No se puede imprimir.")));
    const qreal factorX = device->logicalDpiX() / 72.0;
    const qreal factorY = device->logicalDpiY() / 72.0;
    // The device paints from the margins' corner; the pages are drawn from the paper's corner.
    const QRectF paint = m_layout.paintRect(QPageLayout::Point);
    // After this scale, one painter unit is one point at the device's resolution.
    painter.scale(factorX, factorY);
    painter.translate(-paint.topLeft());
    const int pages = pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device->newPage();
        paintPage(painter, page);
    }
}

} // namespace parvela::ui
