#pragma once

#include <QByteArray>
#include <QString>

namespace parvela::text {

// The text of a file written on Windows or here: a byte-order mark chooses UTF-8 or UTF-16 (little
// or big endian); without one, bytes that are valid UTF-8 are read as UTF-8 and anything else as
// Windows-1252, the code page such files were written in.
QString decodeText(const QByteArray &bytes);

} // namespace parvela::text
