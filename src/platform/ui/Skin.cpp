/*
 * Reads skin text into a palette, a style sheet and an icon theme, and applies or removes a skin
 * on the running application. Parsing is all-or-nothing: any unreadable line, unknown section key
 * or bad colour rejects the whole skin. readSkinFile tells a missing file, an unreadable one and
 * an invalid one apart. applySkin and clearSkin both install a fresh Fusion style.
 */
#include "platform/ui/Skin.h"

#include "platform/text/Translate.h"
#include "platform/ui/ThemeIcons.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStyle>
#include <QStyleFactory>

namespace parvela::ui {

namespace {

const QHash<QString, QPalette::ColorRole> &colourRoles()
{
    // Lookups are case-sensitive: "window" is not a role.
    static const QHash<QString, QPalette::ColorRole> roles = {
        {QStringLiteral("Window"), QPalette::Window},
        {QStringLiteral("WindowText"), QPalette::WindowText},
        {QStringLiteral("Base"), QPalette::Base},
        {QStringLiteral("AlternateBase"), QPalette::AlternateBase},
        {QStringLiteral("ToolTipBase"), QPalette::ToolTipBase},
        {QStringLiteral("ToolTipText"), QPalette::ToolTipText},
        {QStringLiteral("PlaceholderText"), QPalette::PlaceholderText},
        {QStringLiteral("Text"), QPalette::Text},
        {QStringLiteral("Button"), QPalette::Button},
        {QStringLiteral("ButtonText"), QPalette::ButtonText},
        {QStringLiteral("BrightText"), QPalette::BrightText},
        {QStringLiteral("Light"), QPalette::Light},
        {QStringLiteral("Midlight"), QPalette::Midlight},
        {QStringLiteral("Mid"), QPalette::Mid},
        {QStringLiteral("Dark"), QPalette::Dark},
        {QStringLiteral("Shadow"), QPalette::Shadow},
        {QStringLiteral("Highlight"), QPalette::Highlight},
        {QStringLiteral("HighlightedText"), QPalette::HighlightedText},
        {QStringLiteral("Link"), QPalette::Link},
        {QStringLiteral("LinkVisited"), QPalette::LinkVisited},
    };
    return roles;
}

const QHash<QString, QPalette::ColorGroup> &colourGroups()
{
    static const QHash<QString, QPalette::ColorGroup> groups = {
        {QStringLiteral("Active"), QPalette::Active},
        {QStringLiteral("Inactive"), QPalette::Inactive},
        {QStringLiteral("Disabled"), QPalette::Disabled},
    };
    return groups;
}

// "Role=#colour" or "Group.Role=#colour" into the palette; false when either part is unknown.
bool setPaletteEntry(QPalette &palette, const QString &key, const QString &value)
{
    // The colour is checked first, so a bad colour fails even under a known role.
    const QColor colour = QColor::fromString(value);
    if (!colour.isValid())
        return false;
    const int dot = key.indexOf(QLatin1Char('.'));
    // "Disabled.Text" gives role "Text" in group "Disabled". With no dot the colour is set for
    // every group. "A.B.C" gives role "B.C", which is unknown.
    const QString roleName = dot < 0 ? key : key.mid(dot + 1);
    const auto role = colourRoles().constFind(roleName);
    if (role == colourRoles().constEnd())
        return false;
    if (dot < 0) {
        palette.setColor(*role, colour);
        return true;
    }
    const auto group = colourGroups().constFind(key.left(dot));
    if (group == colourGroups().constEnd())
        return false;
    palette.setColor(*group, *role, colour);
    return true;
}

QStyle *skinStyle()
{
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

} // namespace

std::optional<Skin> parseSkin(const QByteArray &text)
{
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    Skin skin;
    QString section;
    bool formatKnown = false;
    QStringList styleSheet;
    for (const QString &rawLine : lines) {
        // Once in the style sheet section every raw line is kept untrimmed. This includes lines
        // starting with "#" and any later "[...]", so no section can follow it.
        if (section == QLatin1String("StyleSheet")) {
            styleSheet.append(rawLine);
            continue;
        }
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // A line without "=", or starting with it, rejects the whole text.
        if (equals <= 0)
            return std::nullopt;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (section == QLatin1String("Skin")) {
            if (key == QLatin1String("Format"))
                formatKnown = value == QLatin1String("1");
            else if (key == QLatin1String("IconTheme"))
                skin.iconTheme = value;
        } else if (section == QLatin1String("Palette")) {
            if (!setPaletteEntry(skin.palette, key, value))
                return std::nullopt;
        } else {
            // Key lines before any section or under an unknown one reject the text. In [Skin]
            // unknown keys are ignored, and the last Format line decides.
            return std::nullopt;
        }
    }
    // Without Format=1 the text is not a skin, even if its palette read well.
    if (!formatKnown)
        return std::nullopt;
    skin.styleSheet = styleSheet.join(QLatin1Char('\n')).trimmed();
    return skin;
}

std::optional<Skin> readSkinFile(const QString &path, bool *invalid)
{
    // Cleared first, so a missing file leaves it false.
    if (invalid)
        *invalid = false;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The message joins a translated phrase, the path and the system's reason; the reason and
        // path are also passed on their own.
        throw SkinFileError(parvela::text::translate(QStringLiteral("No se puede abrir el archivo")) + QLatin1Char(' ') + path
                                + QStringLiteral(": ") + file.errorString(),
                            file.errorString(), path);
    }
    std::optional<Skin> skin = parseSkin(file.readAll());
    if (!skin && invalid)
        *invalid = true;
    return skin;
}

void applySkin(const Skin &skin)
{
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Does nothing unless a widget application is running.
    if (!application)
        return;
    // A new style object on each call. The style is set first, then the palette, icon theme and
    // style sheet.
    QApplication::setStyle(skinStyle());
    QApplication::setPalette(skin.palette);
    setIconTheme(skin.iconTheme);
    application->setStyleSheet(skin.styleSheet);
}

void clearSkin()
{
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    application->setStyleSheet(QString());
    setIconTheme(QString());
    QApplication::setStyle(skinStyle());
    // The style sheet is cleared before anything else, and the palette returns to the new style's
    // standard one.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

} // namespace parvela::ui
