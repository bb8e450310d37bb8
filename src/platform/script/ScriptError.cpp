#include "platform/script/ScriptError.h"

namespace parvela::script {

ScriptError::ScriptError(const QString &message, SourcePos pos)
    : ShownFailure(message), m_pos(pos)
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
    if (!hasPos())
        return message();
    // "Stopped.: 5:3" would read badly: a sentence's full stop gives way to the position.
    const QString text = message().endsWith(QLatin1Char('.')) ? message().chopped(1) : message();
    return text + QStringLiteral(": ") + positionText();
}

} // namespace parvela::script

#include "platform/text/Translate.h"

namespace parvela::script {
QString scriptMessage(const char *spanish)
{
    return parvela::text::translate(QString::fromUtf8(spanish));
}
} // namespace parvela::script
