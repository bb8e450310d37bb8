#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace parvela::text {

// Copies every plain file of sourceDir (not its subfolders) into targetDir, replacing files of the
// same name; targetDir is made when missing. afterEach, when given, runs after each file (to let
// the user interface repaint). Returns the names that could not be copied.
QStringList copyPlainFiles(const QString &sourceDir, const QString &targetDir,
                           const std::function<void()> &afterEach = {});

} // namespace parvela::text
