/*
 * Splits ";"-separated lists into trimmed, non-empty pieces and strips line breaks from header
 * values; " a; ;b " gives "a" and "b".
 */
#include "platform/mail/AddressList.h"

namespace parvela::mail {

QStringList splitList(const QString &list)
{
    QStringList pieces;
    for (const QString &piece : list.split(QLatin1Char(';'))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    return pieces;
}

QString headerSafe(const QString &value)
{
    QString safe = value;
    safe.remove(QLatin1Char('\r'));
    safe.remove(QLatin1Char('\n'));
    return safe;
}

} // namespace parvela::mail
