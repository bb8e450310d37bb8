/*
 * Builds and reads the compact display lists of prepared pages. addText and addItem go through
 * place, which finds or adds the item's shared shape through shapeOf, then appends to the page's
 * byte stream a shape code, a raw float height only when the height changes, and for a text its
 * UTF-8 length. ItemReader replays that stream in the same order, rebuilding each item from its
 * shape, the last height read and a running offset into the text pool. Items can therefore only be
 * decoded from the start of a page onwards. The total page count in a text is filled in when it is
 * read, not when it is added.
 */
#include "platform/report/PreparedReport.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace parvela::report {

bool ItemStyle::operator==(const ItemStyle &other) const
{
    return font == other.font && textColor == other.textColor && fillColor == other.fillColor
           && frameColor == other.frameColor && frameWidth == other.frameWidth && rotation == other.rotation;
}

// Compares every field. Together with qHash it drives the shape index, so both must cover the same
// fields, or equal items could land in different buckets and be stored twice.
bool DisplayItem::operator==(const DisplayItem &other) const
{
    return x == other.x && y == other.y && width == other.width && height == other.height && textStart == other.textStart
           && textLength == other.textLength && style == other.style && alignment == other.alignment && kind == other.kind
           && frame == other.frame && number == other.number;
}

// Hashes exactly the fields operator== compares; the kind is passed as its underlying quint8.
size_t qHash(const DisplayItem &item, size_t seed)
{
    return qHashMulti(seed, item.x, item.y, item.width, item.height, item.textStart, item.textLength, item.style, item.alignment,
                      quint8(item.kind), item.frame, item.number);
}

namespace {
// Writes 7 bits per byte, low bits first, and sets the top bit on every byte except the last. For
// example, 300 becomes 0xAC then 0x02; values below 128 take one byte.
void appendNumber(QByteArray &out, quint64 value)
{
    for (; value >= 0x80; value >>= 7)
        out.append(char((value & 0x7F) | 0x80));
    out.append(char(value));
}

// Compares bit patterns rather than using ==. So -0.0 and 0.0 count as different heights and a NaN
// height equals itself, and the stored bytes always reproduce the height exactly.
bool sameHeight(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

// Reads a page's items in drawing order.
class PreparedReport::ItemReader {
public:
    ItemReader(const PreparedReport &report, const PreparedPage &page) : m_report(report), m_at(page.m_items.constData()) {}

    // The low bit of the code says whether 4 height bytes follow, and the rest indexes m_shapes.
    // For example, code 5 means shape 2 with a new height. Texts lie back to back in the pool in
    // drawing order, so each text starts where the previous one ended.
    DisplayItem next()
    {
        const quint64 code = readNumber();
        if (code & 1) {
            std::memcpy(&m_y, m_at, sizeof m_y);
            m_at += sizeof m_y;
        }
        DisplayItem item = m_report.m_shapes.at(size_t(code >> 1));
        item.y = m_y;
        if (item.kind == DisplayItem::Text) {
            item.textStart = m_textStart;
            item.textLength = quint32(readNumber());
            m_textStart += item.textLength;
        }
        return item;
    }

private:
    // Reverses appendNumber: it gathers 7-bit groups until it reads a byte without the top bit,
    // and advances m_at past them.
    quint64 readNumber()
    {
        quint64 value = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = quint8(*m_at++);
            value |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return value;
        }
    }

    const PreparedReport &m_report;
    const char *m_at;
    // Starts at 0 like PreparedPage::m_lastY, so a first item at height 0 writes no height and
    // still reads back as 0.
    float m_y = 0;
    quint32 m_textStart = 0;
};

// Decodes every item before index, so the cost grows with the index. Throws out_of_range outside 0
// to itemCount() - 1.
DisplayItem PreparedReport::item(const PreparedPage &page, int index) const
{
    if (index < 0 || index >= page.itemCount())
        throw std::out_of_range("no such item on the page");
    ItemReader reader(*this, page);
    for (int i = 0; i < index; ++i)
        reader.next();
    return reader.next();
}

std::vector<DisplayItem> PreparedReport::items(const PreparedPage &page) const
{
    std::vector<DisplayItem> items;
    items.reserve(size_t(page.itemCount()));
    ItemReader reader(*this, page);
    for (int i = 0; i < page.itemCount(); ++i)
        items.push_back(reader.next());
    return items;
}

QString PreparedReport::text(const PreparedPage &page, const DisplayItem &item) const
{
    if (item.kind != DisplayItem::Text)
        return QString();
    // textStart and textLength are byte offsets into the page's UTF-8 pool, so the slice is
    // decoded on its own.
    QString text = QString::fromUtf8(page.m_texts.constData() + item.textStart, qsizetype(item.textLength));
    // Uses the page count at the time of reading, so a text read before later pages are added
    // shows the smaller count.
    if (text.contains(totalPagesMark))
        text.replace(totalPagesMark, QString::number(pageCount()));
    return text;
}

QStringList PreparedReport::allTexts() const
{
    QStringList texts;
    for (const PreparedPage &page : m_pages)
        for (const DisplayItem &item : items(page))
            if (item.kind == DisplayItem::Text)
                texts << text(page, item);
    return texts;
}

// Searching starts one item after (page, item) and wraps to the first page after the last. The
// outer loop runs pages + 1 times so that the starting page is searched again from item 0, which
// finds matches before the start. For example, with 3 pages, page 1 and item 4, it searches page 1
// from item 5, then pages 2 and 0, then page 1 from item 0. An out-of-range page is clamped, and
// item -1 starts at the first item.
bool PreparedReport::findText(const QString &what, int &page, int &item) const
{
    if (what.isEmpty() || m_pages.empty())
        return false;
    const int pages = pageCount();
    int p = std::clamp(page, 0, pages - 1);
    int i = item + 1;
    for (int visited = 0; visited <= pages; ++visited, p = (p + 1) % pages, i = 0) {
        const PreparedPage &current = m_pages.at(size_t(p));
        const std::vector<DisplayItem> candidates = items(current);
        for (; i < int(candidates.size()); ++i) {
            const DisplayItem &candidate = candidates[size_t(i)];
            if (candidate.kind == DisplayItem::Text && text(current, candidate).contains(what, Qt::CaseInsensitive)) {
                page = p;
                item = i;
                return true;
            }
        }
    }
    return false;
}

qint64 PreparedReport::memoryBytes() const
{
    // The shape index: a slot and a node (the key, the value and a hash) for each shape.
    const qint64 shapeIndex = qint64(m_shapeIndex.capacity()) * qint64(sizeof(void *))
                              + qint64(m_shapeIndex.size()) * qint64(sizeof(DisplayItem) + 2 * sizeof(quint32));
    qint64 bytes = qint64(m_styles.capacity() * sizeof(ItemStyle) + m_pages.capacity() * sizeof(PreparedPage)
                          + m_shapes.capacity() * sizeof(DisplayItem))
                   + shapeIndex;
    for (const PreparedPage &page : m_pages)
        bytes += page.m_items.capacity() + page.m_texts.capacity();
    for (const QImage &picture : m_pictures)
        bytes += picture.sizeInBytes();
    return bytes;
}

// Assigning a fresh instance releases every container's capacity, which clearing each container
// would keep.
void PreparedReport::clear()
{
    // Nothing is kept for the next report: a long one would leave its room behind.
    *this = PreparedReport();
}

PreparedPage &PreparedReport::addPage(QSizeF size)
{
    // The page before is complete: it keeps no room to grow.
    if (!m_pages.empty()) {
        // emplace_back below may reallocate m_pages. A page reference from an earlier addPage or
        // lastPage must not be used after this call.
        m_pages.back().m_items.squeeze();
        m_pages.back().m_texts.squeeze();
    }
    m_pages.emplace_back();
    m_pages.back().size = size;
    return m_pages.back();
}

// Equal styles return their existing index, so repeated looks are stored once.
quint16 PreparedReport::addStyle(const ItemStyle &style)
{
    // Reports use a handful of looks; the last ones are the likeliest.
    for (size_t i = m_styles.size(); i-- > 0;)
        if (m_styles[i] == style)
            return quint16(i);
    // Indices are 16-bit, so once 65535 styles exist, any new look falls back to style 0.
    if (m_styles.size() >= 0xFFFF)
        return 0;
    m_styles.push_back(style);
    return quint16(m_styles.size() - 1);
}

quint32 PreparedReport::addPicture(const QImage &picture)
{
    m_pictures.push_back(picture);
    return quint32(m_pictures.size() - 1);
}

// Because the item is taken by value, clearing its height and text range leaves the caller's item
// untouched. Texts that differ only in height and pool position then share one shape. Pictures and
// pies keep textStart and textLength, since those hold the picture index or the angles.
quint32 PreparedReport::shapeOf(DisplayItem item)
{
    item.y = 0;
    if (item.kind == DisplayItem::Text)
        item.textStart = item.textLength = 0;
    const auto found = m_shapeIndex.constFind(item);
    if (found != m_shapeIndex.constEnd())
        return found.value();
    m_shapes.push_back(item);
    const auto index = quint32(m_shapes.size() - 1);
    m_shapeIndex.insert(item, index);
    return index;
}

void PreparedReport::place(PreparedPage &page, const DisplayItem &item, quint32 textLength)
{
    const bool newHeight = !sameHeight(item.y, page.m_lastY);
    // The code is the shape index times two, plus one for a new height. For example, shape 3 with
    // a new height writes 7, then the 4 float bytes in host byte order.
    appendNumber(page.m_items, quint64(shapeOf(item)) << 1 | (newHeight ? 1 : 0));
    if (newHeight) {
        page.m_items.append(reinterpret_cast<const char *>(&item.y), sizeof item.y);
        page.m_lastY = item.y;
    }
    if (item.kind == DisplayItem::Text)
        appendNumber(page.m_items, textLength);
    ++page.m_count;
}

void PreparedReport::addText(PreparedPage &page, DisplayItem item, const QString &text)
{
    item.kind = DisplayItem::Text;
    const QByteArray utf8 = text.toUtf8();
    // The length is counted in UTF-8 bytes rather than QString characters, because the reader
    // slices the byte pool.
    place(page, item, quint32(utf8.size()));
    page.m_texts += utf8;
}

void PreparedReport::addItem(PreparedPage &page, const DisplayItem &item)
{
    place(page, item, 0);
}

// The shapes, styles and pictures used by the removed pages stay in the report.
void PreparedReport::truncate(int pages)
{
    if (pages < pageCount())
        m_pages.erase(m_pages.begin() + pages, m_pages.end());
}

} // namespace parvela::report
