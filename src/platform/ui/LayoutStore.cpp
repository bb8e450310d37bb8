#include "platform/ui/LayoutStore.h"

#include "platform/text/Translate.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace parvela::ui {

std::optional<LayoutSections> IniLayoutStore::read(const QString &path) const
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QSettings file(path, QSettings::IniFormat);
    LayoutSections sections;
    for (const QString &group : file.childGroups()) {
        LayoutSection section{group, {}};
        file.beginGroup(group);
        for (const QString &key : file.childKeys()) {
            const QVariant value = file.value(key);
            // An unquoted value with commas comes back as a list: it is one text here.
            const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                                           : value.toString();
            section.entries.append({key, text});
        }
        file.endGroup();
        sections.append(section);
    }
    return sections;
}

bool IniLayoutStore::write(const QString &path, const LayoutSections &sections, QString *error) const
{
    auto refuse = [&] {
        if (error)
            *error = parvela::text::translate(QStringLiteral("No se puede escribir el archivo:")) + QLatin1Char(' ') + path;
        return false;
    };
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return refuse();
    QSettings file(path, QSettings::IniFormat);
    file.clear();   // nothing of an earlier content of the path survives
    for (const LayoutSection &section : sections) {
        file.beginGroup(section.name);
        for (const auto &[key, value] : section.entries)
            file.setValue(key, value);
        file.endGroup();
    }
    file.sync();
    return file.status() == QSettings::NoError || refuse();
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
