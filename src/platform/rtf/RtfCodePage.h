#pragma once

#include <QByteArray>
#include <QString>

namespace parvela::rtf {

// The Windows code page a font character set (\fcharsetN) stands for; 0 when the set names none.
int codePageOfCharset(int charset);

// Bytes written in a Windows code page as text. Code page 1252 (and an unknown page) is read by
// its own table; the others by the system's converters, so that double-byte pages join their
// lead and trail bytes.
QString decodeCodePage(const QByteArray &bytes, int codePage);

// The byte for a character in code page 1252, or -1 when the page has none.
int windows1252Byte(char16_t character);

} // namespace parvela::rtf
