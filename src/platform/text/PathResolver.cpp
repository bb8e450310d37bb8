/*
 * Turns a file name written with either separator into a path. It walks the name one component at
 * a time, starting from baseDir or from the root. Each component is matched against the existing
 * entries of the folder reached so far, without regard to case. "." is skipped and ".." climbs to
 * the parent. The result is cleaned once at the end.
 */
#include "platform/text/PathResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace parvela::text {

namespace {

// The entry of dir whose name equals component without regard to case, preferring an exact match.
QString matchEntry(const QDir &dir, const QString &component)
{
    // An exact spelling that exists wins without listing the folder; when no entry matches, the
    // component comes back as written.
    if (QFileInfo::exists(dir.filePath(component)))
        return component;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(component, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return component;
}

} // namespace

QString resolvePath(const QString &baseDir, const QString &name)
{
    QString normalized = name;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The lookahead makes only a letter and colon followed by a separator or the end a drive:
    // "C:\Informes\a.txt" becomes "/Informes/a.txt" read from the root, while "C:x" stays a
    // relative name.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:(?=/|$)"));
    bool absolute = false;
    if (drive.match(normalized).hasMatch()) {
        normalized.remove(0, 2);
        absolute = true;
    }
    if (normalized.startsWith(QLatin1Char('/')))
        absolute = true;

    QString current = absolute ? QStringLiteral("/") : QDir(baseDir).absolutePath();
    const QStringList components = normalized.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &component : components) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            // The absolute path of the current path is its parent, so ".." moves up one level.
            current = QFileInfo(current).absolutePath();
            continue;
        }
        const QString entry = matchEntry(QDir(current), component);
        current = QDir(current).filePath(entry);
    }
    return QDir::cleanPath(current);
}

} // namespace parvela::text
