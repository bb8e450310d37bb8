#pragma once

#include <QByteArrayView>

namespace parvela::db {

// Compares two UTF-8 texts without regard to case, as QString::compare with Qt::CaseInsensitive
// does; texts that differ first in ASCII are told apart without decoding.
int compareTextNoCase(QByteArrayView a, QByteArrayView b);

} // namespace parvela::db
