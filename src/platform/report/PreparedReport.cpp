#include "platform/report/PreparedReport.h"

#include <QStringList>
#include <algorithm>

namespace parvela::report {

bool ItemStyle::operator==(const ItemStyle &other) const
{
    return font == other.font && textColor == other.textColor && fillColor == other.fillColor
           && frameColor == other.frameColor && frameWidth == other.frameWidth && rotation == other.rotation;
}

bool DisplayItem::operator==(const DisplayItem &other) const
{
    return x == other.x && y == other.y && width == other.width && height == other.height && textStart == other.textStart
           && textLength == other.textLength && style == other.style && alignment == other.alignment && kind == other.kind
           && frame == other.frame;
}

size_t qHash(const DisplayItem &item, size_t seed)
{
    return qHashMulti(seed, item.x, item.y, item.width, item.height, item.textStart, item.textLength, item.style, item.alignment,
                      quint8(item.kind), item.frame);
}

DisplayItem PreparedReport::item(const PreparedPage &page, int index) const
{
    const PreparedPage::Placed &placed = page.m_placed.at(size_t(index));
    DisplayItem item = m_shapes.at(placed.shape);
    item.y = placed.y;
    if (item.kind == DisplayItem::Text) {
        const size_t next = size_t(index) + 1;
        const quint32 end = next < page.m_placed.size() ? page.m_placed[next].textStart : quint32(page.m_texts.size());
        item.textStart = placed.textStart;
        item.textLength = end - placed.textStart;
    }
    return item;
}

std::vector<DisplayItem> PreparedReport::items(const PreparedPage &page) const
{
    std::vector<DisplayItem> items;
    items.reserve(page.m_placed.size());
    for (int i = 0; i < page.itemCount(); ++i)
        items.push_back(item(page, i));
    return items;
}

QString PreparedReport::text(const PreparedPage &page, const DisplayItem &item) const
{
    if (item.kind != DisplayItem::Text)
        return QString();
    QString text = QString::fromUtf8(page.m_texts.constData() + item.textStart, qsizetype(item.textLength));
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

bool PreparedReport::findText(const QString &what, int &page, int &item) const
{
    if (what.isEmpty() || m_pages.empty())
        return false;
    const int pages = pageCount();
    int p = std::clamp(page, 0, pages - 1);
    int i = item + 1;
    for (int visited = 0; visited <= pages; ++visited, p = (p + 1) % pages, i = 0) {
        const PreparedPage &current = m_pages.at(size_t(p));
        for (; i < current.itemCount(); ++i) {
            const DisplayItem candidate = this->item(current, i);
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
        bytes += qint64(page.m_placed.capacity() * sizeof(PreparedPage::Placed)) + page.m_texts.capacity();
    for (const QImage &picture : m_pictures)
        bytes += picture.sizeInBytes();
    return bytes;
}

void PreparedReport::clear()
{
    m_pages.clear();
    m_shapes.clear();
    m_shapeIndex.clear();
    m_styles.clear();
    m_pictures.clear();
}

PreparedPage &PreparedReport::addPage(QSizeF size)
{
    // The page before is complete: it keeps no room to grow.
    if (!m_pages.empty()) {
        m_pages.back().m_placed.shrink_to_fit();
        m_pages.back().m_texts.squeeze();
    }
    m_pages.emplace_back();
    m_pages.back().size = size;
    return m_pages.back();
}

quint16 PreparedReport::addStyle(const ItemStyle &style)
{
    // Reports use a handful of looks; the last ones are the likeliest.
    for (size_t i = m_styles.size(); i-- > 0;)
        if (m_styles[i] == style)
            return quint16(i);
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

void PreparedReport::place(PreparedPage &page, const DisplayItem &item)
{
    page.m_placed.push_back({item.y, shapeOf(item), quint32(page.m_texts.size())});
}

void PreparedReport::addText(PreparedPage &page, DisplayItem item, const QString &text)
{
    item.kind = DisplayItem::Text;
    place(page, item);
    page.m_texts += text.toUtf8();
}

void PreparedReport::addItem(PreparedPage &page, const DisplayItem &item)
{
    place(page, item);
}

void PreparedReport::truncate(int pages)
{
    if (pages < pageCount())
        m_pages.erase(m_pages.begin() + pages, m_pages.end());
}

} // namespace parvela::report
