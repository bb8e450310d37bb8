#pragma once

#include <QString>
#include <QStringList>

namespace parvela::mail {

// The pieces of a ";"-separated list (addresses, file paths), each trimmed, empty ones left out.
QStringList splitList(const QString &list);

// A text fit for one header line: carriage returns and line feeds removed, so that no value can
// start a header of its own.
QString headerSafe(const QString &value);

} // namespace parvela::mail
