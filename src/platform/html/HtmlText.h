#pragma once

#include <QString>
#include <QtGlobal>

// Texts and values of HTML documents: the document a new mail starts with, the charset declaration,
// table markup and colours. A colour value holds red in its lowest byte, then green, then blue
// (0x00BBGGRR); its HTML text is "#RRGGBB".
namespace parvela::html {

// The empty document every new one starts from.
QString defaultHtmlDocument();
// The META tag that declares UTF-8.
QString utf8MetaTag();

// The text as it is loaded: META tags that declare another charset than UTF-8 become the UTF-8
// declaration (the text is UTF-8 by then, whatever the file said); other tags stay.
QString withUtf8Declaration(const QString &html);

// The markup of a new table: rows of empty cells, the attributes given (width, height and colours
// only when not empty).
QString buildTableHtml(int columns, int rows, int border, int cellPadding, int cellSpacing, const QString &width,
                       const QString &height, const QString &borderColor, const QString &backgroundColor);

// "#RRGGBB" to a colour value. Other colour texts ("red", "#f00") are read as a browser would;
// ok is false for a text that names no colour.
quint32 htmlToColor(const QString &text, bool *ok = nullptr);
QString colorToHtml(quint32 color);

} // namespace parvela::html
