#pragma once

#include <QString>

// The key of a report, from its template's path: when the file name begins with a digit, its text
// before the first "." (the whole name when it has none); an empty text otherwise. It names the
// report's models ("<key>.<model>.fr3") and the reports whose PDFs are signed.
QString ReportKey(const QString &templatePath);

// The file name part of a template path, whichever separator it uses ("\" or "/").
QString ReportFileName(const QString &templatePath);
