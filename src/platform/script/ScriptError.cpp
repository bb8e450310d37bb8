#include "platform/script/ScriptError.h"

namespace parvela::script {

ScriptError::ScriptError(const QString &message, SourcePos pos)
    : std::runtime_error(message.toStdString()), m_message(message), m_pos(pos)
{
}

void ScriptError::setPosIfUnknown(SourcePos pos)
{
    if (!hasPos())
        m_pos = pos;
}

QString ScriptError::positionText() const
{
    return QStringLiteral("%1:%2").arg(m_pos.line).arg(m_pos.col);
}

QString ScriptError::fullText() const
{
    return hasPos() ? m_message + QStringLiteral(": ") + positionText() : m_message;
}

} // namespace parvela::script

#include "platform/text/Translate.h"

namespace parvela::script {
QString scriptMessage(const char *spanish)
{
    return parvela::text::translate(QString::fromUtf8(spanish));
}
} // namespace parvela::script
