#pragma once

#include <QString>

namespace parvela::mail {

// The plain-text part that travels beside an HTML body: list items keep their bullets or numbers
// (indented by level), a link keeps its address after its text, a table row is one line with its
// cells separated by tabs, and pictures leave no placeholder.
QString plainTextAlternative(const QString &html);

} // namespace parvela::mail
