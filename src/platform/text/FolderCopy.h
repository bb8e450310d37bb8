#pragma once

#include <QString>
#include <QStringList>

namespace parvela::text {

// Copies every plain file of sourceDir (not its subfolders) into targetDir, replacing files of the
// same name; targetDir is made when missing. Returns the names that could not be copied.
QStringList copyPlainFiles(const QString &sourceDir, const QString &targetDir);

} // namespace parvela::text
