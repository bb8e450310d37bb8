#pragma once

#include <QString>
#include <stdexcept>

namespace parvela::system {

// A failure the person is shown: the message in the person's language, the details behind it (the
// text a library or a server gave, a position), and the file or field it is about. The program's
// own failures derive from it, so that a window catches them in one place and shows them alike.
class ShownFailure : public std::runtime_error {
public:
    explicit ShownFailure(const QString &message, const QString &details = {}, const QString &subject = {});

    QString message() const { return m_message; }
    QString details() const { return m_details; }
    QString subject() const { return m_subject; }

private:
    QString m_message;
    QString m_details;
    QString m_subject;
};

} // namespace parvela::system
