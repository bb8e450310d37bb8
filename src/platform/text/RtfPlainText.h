#pragma once

#include <QByteArray>
#include <QString>

namespace parvela::text {

// The text of an RTF document without its formatting: groups and control words are dropped, as
// are the destinations that hold no text of the document (font and colour tables, style sheets,
// document information, pictures, ignorable ones); paragraph and line breaks become line breaks,
// tabs tabs, and \'hh and \uN characters are decoded (\'hh in the Windows Western code page). A text
// that is not RTF comes back as UTF-8 text. Malformed input is read as far as it makes sense.
QString plainTextFromRtf(const QByteArray &document);

} // namespace parvela::text
