#include "platform/text/TextDecoding.h"

#include "platform/text/IniFile.h"

#include <QStringDecoder>

namespace parvela::text {

QString decodeText(const QByteArray &bytes)
{
    const bool hasMark = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!hasMark) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    // A byte-order mark, or bytes that are not UTF-8: the rules of the Windows files.
    return IniFile::decode(bytes);
}

} // namespace parvela::text
