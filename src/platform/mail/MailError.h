#pragma once

#include <QString>
#include "platform/system/ShownFailure.h"

namespace parvela::mail {

// A mail that cannot be made or sent; the text says why, in the program's own language, and is
// translated by whoever shows it. The detail (a file name, the server's answer) is kept apart so
// that the text itself can be looked up.
class MailError : public system::ShownFailure {
public:
    MailError(const QString &text, const QString &detail = {}) : ShownFailure(text, detail) {}
    QString text() const { return message(); }
    QString detail() const { return details(); }
};

} // namespace parvela::mail
