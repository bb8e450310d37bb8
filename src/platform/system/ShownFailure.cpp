/*
 * Keeps the three texts and hands the message, as UTF-8, to std::runtime_error so what() returns
 * it.
 */
#include "platform/system/ShownFailure.h"

namespace parvela::system {

ShownFailure::ShownFailure(const QString &message, const QString &details, const QString &subject)
    : std::runtime_error(message.toStdString()), m_message(message), m_details(details), m_subject(subject)
{
}

} // namespace parvela::system
