/*
 * Lays out the texts of a prepared report as a grid in three passes. First it gathers the left and
 * right edge of every non-empty text on all pages, sorts them, and keeps an edge only when it lies
 * more than snap beyond the last kept one; these become the column edges. Then, page by page, it
 * orders the texts by top and left, starts a row at each new page or when a text's top lies more
 * than snap below the row's first text, and maps each text's two edges to column indexes. Last, it
 * orders each row's cells by column and joins cells that start in the same column.
 */
#include "platform/report/TableMatrix.h"

#include "platform/report/PreparedReport.h"

#include <algorithm>
#include <cmath>

namespace parvela::report {

namespace {
// Edges closer than this are one edge.
constexpr double snap = 3;

// The first edge not more than snap to the left of x: with edges 0, 100, 200, x = 98 and x = 103
// both give index 1, while x = 104 gives index 2.
int edgeIndex(const std::vector<double> &edges, double x)
{
    const auto it = std::lower_bound(edges.begin(), edges.end(), x - snap);
    return int(it - edges.begin());
}
} // namespace

TableMatrix buildTableMatrix(const PreparedReport &report, const PageProgress &progress)
{
    TableMatrix matrix;
    std::vector<double> edges;
    for (int p = 0; p < report.pageCount(); ++p)
        for (const DisplayItem &item : report.items(report.page(p)))
            if (item.kind == DisplayItem::Text && item.textLength > 0) {
                edges.push_back(item.x);
                edges.push_back(double(item.x) + item.width);
            }
    std::sort(edges.begin(), edges.end());
    for (double x : edges)
        if (matrix.columnEdges.empty() || x - matrix.columnEdges.back() > snap)
            matrix.columnEdges.push_back(x);

    for (int p = 0; p < report.pageCount(); ++p) {
        // Stopping here returns the rows of the pages already done, without the per-row joining
        // below.
        if (progress && !progress(p, report.pageCount()))
            return matrix;
        const PreparedPage &page = report.page(p);
        const std::vector<DisplayItem> items = report.items(page);
        std::vector<const DisplayItem *> texts;
        for (const DisplayItem &item : items)
            if (item.kind == DisplayItem::Text && item.textLength > 0)
                texts.push_back(&item);
        std::stable_sort(texts.begin(), texts.end(), [](const DisplayItem *a, const DisplayItem *b) {
            return a->y != b->y ? a->y < b->y : a->x < b->x;
        });
        double rowTop = -1e9;
        for (const DisplayItem *item : texts) {
            // The test compares with the row's first text rather than the last one, so a row
            // cannot creep down the page through a chain of small steps.
            if (matrix.rows.empty() || matrix.rows.back().page != p || item->y - rowTop > snap) {
                matrix.rows.push_back(TableRow{p, {}});
                rowTop = item->y;
            }
            TableCell cell;
            cell.column = edgeIndex(matrix.columnEdges, item->x);
            // A text from 0 to 200 over edges 0, 100, 200 starts at column 0 and ends at index 2,
            // so it spans 2; a text whose edges snap to one index still spans 1.
            cell.span = std::max(1, edgeIndex(matrix.columnEdges, double(item->x) + item->width) - cell.column);
            cell.text = report.text(page, *item);
            cell.style = item->style;
            cell.alignment = item->alignment;
            cell.number = item->number;
            matrix.rows.back().cells.push_back(cell);
        }
    }
    for (TableRow &row : matrix.rows) {
        // Stable, so texts that start in one column keep their order from left to right and top to
        // bottom.
        std::stable_sort(row.cells.begin(), row.cells.end(), [](const TableCell &a, const TableCell &b) { return a.column < b.column; });
        // Two texts starting in one cell share it.
        std::vector<TableCell> merged;
        for (TableCell &cell : row.cells) {
            if (!merged.empty() && merged.back().column == cell.column) {
                merged.back().text += QLatin1Char(' ') + cell.text;
                // The joined text is no longer a single number value, so it is exported as text.
                merged.back().number = false;
            } else {
                merged.push_back(std::move(cell));
            }
        }
        row.cells = std::move(merged);
    }
    return matrix;
}

} // namespace parvela::report
