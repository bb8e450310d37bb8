#include "platform/ui/LayoutStore.h"

#include "platform/text/IniFile.h"
#include "platform/text/Translate.h"

#include <QFile>
#include <QFileInfo>

namespace parvela::ui {

std::optional<LayoutSections> IniLayoutStore::read(const QString &path) const
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const text::IniFile file = text::IniFile::load(path);
    LayoutSections sections;
    for (const QString &name : file.sections()) {
        LayoutSection section{name, {}};
        for (const QString &key : file.keys(name))
            section.entries.append({key, file.value(name, key)});
        sections.append(section);
    }
    return sections;
}

bool IniLayoutStore::write(const QString &path, const LayoutSections &sections, QString *error) const
{
    text::IniFile file;
    for (const LayoutSection &section : sections) {
        for (const auto &[key, value] : section.entries)
            file.setValue(section.name, key, value);
    }
    QString reason;
    if (file.save(path, &reason))
        return true;
    if (error)
        *error = text::translate(QStringLiteral("No se puede escribir el archivo:")) + QLatin1Char(' ') + path
                 + QStringLiteral(" (") + reason + QLatin1Char(')');
    return false;
}

bool isLayoutFileLocked(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // The permission bits, not only whether this user may write: an administrator may write any
    // file, yet a file nobody may write is meant to stay as it is.
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return (info.permissions() & anyWrite) == 0 || !info.isWritable();
}

} // namespace parvela::ui
