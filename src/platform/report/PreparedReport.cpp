#include "platform/report/PreparedReport.h"

#include <QStringList>
#include <algorithm>

namespace parvela::report {

bool ItemStyle::operator==(const ItemStyle &other) const
{
    return font == other.font && textColor == other.textColor && fillColor == other.fillColor
           && frameColor == other.frameColor && frameWidth == other.frameWidth && rotation == other.rotation;
}

QString PreparedReport::text(const PreparedPage &page, const DisplayItem &item) const
{
    if (item.kind != DisplayItem::Text)
        return QString();
    QString text = page.texts.mid(item.textStart, item.textLength);
    if (text.contains(totalPagesMark))
        text.replace(totalPagesMark, QString::number(pageCount()));
    return text;
}

QStringList PreparedReport::allTexts() const
{
    QStringList texts;
    for (const PreparedPage &page : m_pages)
        for (const DisplayItem &item : page.items)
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
        for (; i < int(current.items.size()); ++i) {
            const DisplayItem &candidate = current.items.at(size_t(i));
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
    qint64 bytes = qint64(m_styles.capacity() * sizeof(ItemStyle) + m_pages.capacity() * sizeof(PreparedPage));
    for (const PreparedPage &page : m_pages)
        bytes += qint64(page.items.capacity() * sizeof(DisplayItem)) + page.texts.capacity() * qint64(sizeof(QChar));
    for (const QImage &picture : m_pictures)
        bytes += picture.sizeInBytes();
    return bytes;
}

void PreparedReport::clear()
{
    m_pages.clear();
    m_styles.clear();
    m_pictures.clear();
}

PreparedPage &PreparedReport::addPage(QSizeF size)
{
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

void PreparedReport::addText(PreparedPage &page, DisplayItem item, const QString &text)
{
    item.kind = DisplayItem::Text;
    item.textStart = quint32(page.texts.size());
    item.textLength = quint32(text.size());
    page.texts += text;
    page.items.push_back(item);
}

void PreparedReport::truncate(int pages)
{
    if (pages < pageCount())
        m_pages.erase(m_pages.begin() + pages, m_pages.end());
}

} // namespace parvela::report
