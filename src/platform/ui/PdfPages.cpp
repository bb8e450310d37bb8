/*
 * Shows a PDF file's pages in a PagePreview. load reads the file and drops the kept drawings.
 * showIn gives the preview a painter that renders each page at the pixel size it takes on screen.
 * drawing keeps at most six rendered pages, dropping the one farthest from the page asked for.
 */
#include "platform/ui/PdfPages.h"

#include "platform/ui/PagePreview.h"

#include <QPainter>
#include <QPdfDocument>

namespace parvela::ui {

namespace {

constexpr int keptDrawings = 6;
// Points are 1/72 inch and pixels are taken at 96 per inch, so a 612-point-wide page becomes 816
// pixels.
constexpr qreal pixelsPerPoint = 96.0 / 72.0;

} // namespace

PdfPages::PdfPages(QObject *parent) : QObject(parent), m_document(new QPdfDocument(this))
{
}

PdfPages::~PdfPages() = default;

bool PdfPages::load(const QString &path)
{
    m_drawings.clear();
    return m_document->load(path) == QPdfDocument::Error::None && m_document->pageCount() > 0;
}

int PdfPages::pageCount() const
{
    return m_document->pageCount();
}

void PdfPages::showIn(PagePreview &preview)
{
    const QSizeF size = m_document->pagePointSize(0) * pixelsPerPoint;
    preview.setPages(pageCount(), size, [this, size](QPainter &painter, int page) {
        const QRectF sheet(QPointF(0, 0), size);
        // The sheet mapped through the painter's transform gives its size on the device, times the
        // device pixel ratio; for example, 816 pixels at 150% zoom with ratio 2 asks for 2448.
        const QSize pixels = painter.worldTransform().mapRect(sheet).size().toSize() * painter.device()->devicePixelRatio();
        if (pixels.isEmpty())
            return;
        painter.drawImage(sheet, drawing(page, pixels));
    });
}

const QImage &PdfPages::drawing(int page, const QSize &pixels)
{
    auto found = m_drawings.find(page);
    // A kept drawing is reused only at the same pixel size, so a zoom change renders the page
    // again in the same slot.
    if (found != m_drawings.end() && found->second.size() == pixels)
        return found->second;
    if (m_drawings.size() >= keptDrawings && found == m_drawings.end()) {
        // Keep the drawings of the pages nearest to this one.
        auto farthest = std::max_element(m_drawings.begin(), m_drawings.end(), [page](const auto &a, const auto &b) {
            return std::abs(a.first - page) < std::abs(b.first - page);
        });
        m_drawings.erase(farthest);
    }
    QImage &image = m_drawings[page];
    image = m_document->render(page, pixels);
    return image;
}

} // namespace parvela::ui
