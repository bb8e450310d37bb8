/*
 * Makes the HTML texts a mail composer needs: a fixed starting document and the UTF-8 META tag, a
 * rewrite of loaded markup so that its META tags declare UTF-8, the markup of a new table, and the
 * conversion between colour values and "#RRGGBB" texts.
 */
#include "platform/html/HtmlText.h"

#include "platform/ui/ColorPalette.h"

#include <QColor>
#include <QRegularExpression>

namespace parvela::html {

QString defaultHtmlDocument()
{
    return QStringLiteral("<HTML><HEAD><META content=\"text/html; charset=utf-8\" http-equiv=Content-Type></HEAD>"
                          "<BODY><DIV></DIV></BODY></HTML>");
}

QString utf8MetaTag()
{
    return QStringLiteral("<META content=\"text/html; charset=utf-8\" http-equiv=Content-Type>");
}

QString withUtf8Declaration(const QString &html)
{
    // Compiled once and shared by every call; the charset pattern captures letters, digits,
    // underscores and hyphens, so "utf-8" in any case counts as UTF-8 while "utf8" does not.
    static const QRegularExpression meta(QStringLiteral("<META [^>]+>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?([\\w-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype copied = 0;
    // Copies the text between matched META tags as it is and swaps only a tag whose charset is not
    // "utf-8"; a tag without a charset stays. For instance a tag naming "windows-1252" becomes
    // utf8MetaTag(). Text after the last tag is appended at the end.
    auto tags = meta.globalMatch(html);
    while (tags.hasNext()) {
        const QRegularExpressionMatch tag = tags.next();
        const QRegularExpressionMatch declared = charset.match(tag.captured(0));
        const bool otherCharset = declared.hasMatch() && declared.captured(1).compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0;
        result += QStringView(html).mid(copied, tag.capturedStart() - copied);
        result += otherCharset ? utf8MetaTag() : tag.captured(0);
        copied = tag.capturedEnd();
    }
    result += QStringView(html).mid(copied);
    return result;
}

QString buildTableHtml(int columns, int rows, int border, int cellPadding, int cellSpacing, const QString &width,
                       const QString &height, const QString &borderColor, const QString &backgroundColor)
{
    QString html = QStringLiteral("<table ");
    // Adds the attribute only when its value is not empty, so a table without a height gets no
    // height attribute.
    const auto quoted = [&html](const char *name, const QString &value) {
        if (!value.isEmpty())
            html += QStringLiteral(" %1=\"%2\" ").arg(QLatin1String(name), value);
    };
    quoted("width", width);
    quoted("height", height);
    quoted("borderColor", borderColor);
    quoted("bgColor", backgroundColor);
    html += QStringLiteral(" border=%1 cellspacing=%2 cellpadding=%3>").arg(border).arg(cellSpacing).arg(cellPadding);
    // Each cell holds a non-breaking space; 2 columns and 5 rows give 10 cells, and 0 of either
    // gives no cells.
    const QString row = QStringLiteral("<tr>") + QStringLiteral("<td>&nbsp;</td>").repeated(columns) + QStringLiteral("</tr>");
    return html + row.repeated(rows) + QStringLiteral("</table>");
}

quint32 htmlToColor(const QString &text, bool *ok)
{
    const QColor color = QColor::fromString(text.trimmed());
    // Black is also 0, so ok is what tells a failed read from black.
    if (ok)
        *ok = color.isValid();
    if (!color.isValid())
        return 0;
    return ui::colors::fromQColor(color);
}

QString colorToHtml(quint32 color)
{
    // Red is the lowest byte and comes first: 0x0000FF80 gives "#80FF00"; each part is padded to
    // two digits and the hex digits upper-cased.
    return QStringLiteral("#%1%2%3")
        .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace parvela::html
