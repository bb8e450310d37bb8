#pragma once

#include <QString>
#include <stdexcept>

namespace parvela::mail {

// A mail that cannot be made or sent; the text says why, in the program's own language, and is
// translated by whoever shows it. The detail (a file name, the server's answer) is kept apart so
// that the text itself can be looked up.
class MailError : public std::runtime_error {
public:
    MailError(const QString &text, const QString &detail = {})
        : std::runtime_error(text.toStdString()), m_text(text), m_detail(detail)
    {
    }
    QString text() const { return m_text; }
    QString detail() const { return m_detail; }

private:
    QString m_text;
    QString m_detail;
};

} // namespace parvela::mail
