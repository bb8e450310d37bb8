#pragma once

#include <QString>

namespace parvela::db {

// A text of statements as a database engine reads it: the text of its first statement, and
// whether anything but empty statements, blanks and comments follows that one (another
// statement, or text the engine cannot read as one).
struct FirstStatement {
    QString text;
    bool moreFollow = false;
};

} // namespace parvela::db
