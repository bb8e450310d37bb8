/*
 * Finds picture references in HTML with regular expressions and tells which of them name local
 * files. Each tag is matched first, and the attribute is then searched only inside that tag's
 * text, so a src outside an <img> tag is never collected.
 */
#include "platform/mail/ImageReferences.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace parvela::mail {

namespace {

// The double-quoted value of the attribute inside each tag matched by tagPattern.
void appendAttributeValues(const QString &html, const QString &tagPattern, const QString &attribute,
                           QStringList &references)
{
    const QRegularExpression tag(tagPattern, QRegularExpression::CaseInsensitiveOption);
    // The lazy (.*?) stops at the first closing quote, and single-quoted or unquoted values do not
    // match.
    const QRegularExpression value(attribute + QStringLiteral("=\"(.*?)\""), QRegularExpression::CaseInsensitiveOption);
    auto tags = tag.globalMatch(html);
    while (tags.hasNext()) {
        const QRegularExpressionMatch found = value.match(tags.next().captured(0));
        if (found.hasMatch())
            references.append(found.captured(1));
    }
}

} // namespace

QStringList collectImageReferences(const QString &html)
{
    QStringList references;
    appendAttributeValues(html, QStringLiteral("<img[^>]+>"), QStringLiteral("src"), references);
    appendAttributeValues(html, QStringLiteral("<table[^>]+>"), QStringLiteral("background"), references);
    return references;
}

QString localFileOfReference(const QString &reference)
{
    if (reference.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(reference);
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    return QDir::isAbsolutePath(reference) && reference.startsWith(QLatin1Char('/')) ? reference : QString();
}

} // namespace parvela::mail
