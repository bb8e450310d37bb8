#pragma once

#include <QString>

// The file to load for a report's template path: the file itself or, where the company keeps its
// templates in the table INFORMES, that row written to rblob.fr3. Empty when there is none.
QString ActiveTemplateFile(const QString &templatePath);
