/*
 * Copies a folder's files, hidden ones included but no subfolders, calling afterEach after every
 * attempt and collecting the names that failed.
 */
#include "platform/text/FolderCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace parvela::text {

QStringList copyPlainFiles(const QString &sourceDir, const QString &targetDir, const std::function<void()> &afterEach)
{
    QStringList failed;
    QDir().mkpath(targetDir);
    for (const QFileInfo &file : QDir(sourceDir).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString destination = QDir(targetDir).filePath(file.fileName());
        // An existing file is removed first because QFile::copy does not overwrite. If it cannot
        // be removed, the copy fails and the name is listed.
        if (QFileInfo::exists(destination))
            QFile::remove(destination);
        if (!QFile::copy(file.absoluteFilePath(), destination))
            failed.append(file.fileName());
        if (afterEach)
            afterEach();
    }
    return failed;
}

} // namespace parvela::text
