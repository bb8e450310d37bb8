#pragma once

#include <QString>

namespace parvela::text {

// File names as the data files spell them: "\" and "/" both separate, and each component matches
// an existing entry without regard to case ("INFORMES" and "Informes" are one folder). Components
// that do not exist yet are kept as written, so the result can name a file to create.
// An absolute name (starting with a separator or a drive letter) ignores baseDir; a drive letter is
// dropped.
QString resolvePath(const QString &baseDir, const QString &name);

} // namespace parvela::text
