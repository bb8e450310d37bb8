/*
 * Holds an INI file as an ordered list of sections, each an ordered list of key and value pairs.
 * decode picks the encoding from the byte-order mark, and parse fills the sections line by line.
 * The lookups search by name without regard to case, and toBytes and save write the sections back.
 * Comments, blank lines and lines outside sections are not kept, so loading and saving a file
 * drops them.
 */
#include "platform/text/IniFile.h"

#include "platform/text/Translate.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace parvela::text {

namespace {

// The characters Windows-1252 puts at 0x80..0x9F; its other bytes are those of Latin-1. The five
// unassigned bytes keep their C1 control code, as Windows' own conversion does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(QByteArrayView bytes)
{
    // One character per byte: bytes 0x80 to 0x9F come from the table, and every other byte keeps
    // its own code point.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = (byte >= 0x80 && byte <= 0x9F) ? QChar(Cp1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // Bytes that do not decode become U+FFFD, which isText takes as a sign of binary content.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

QString IniFile::decode(const QByteArray &bytes)
{
    // The mark itself is cut off, so it never reaches the first line or key.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    return fromWindows1252(bytes);
}

bool IniFile::isText(const QByteArray &bytes)
{
    const QString text = decode(bytes);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool layout = u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
        // A zero byte in a file without a mark, for example, reads as U+0000 and makes the bytes
        // count as not text.
        if ((u < 0x20 && !layout) || u == 0x7F || u == 0xFFFD)
            return false;
    }
    return true;
}

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

IniFile IniFile::parse(const QByteArray &bytes)
{
    // CR LF, LF and a lone CR all end a line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    IniFile ini;
    Section *current = nullptr;
    const QStringList lines = decode(bytes).split(lineBreak);
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated section name, in any case, leads to the first section of that name, which
            // keeps its first spelling. The pointer stays valid because the list grows only here,
            // just before the pointer is taken afresh.
            current = &ini.sectionForWriting(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c". Lines before any
        // section are dropped.
        if (current == nullptr || eq < 0)
            continue;
        // Repeated keys are all kept in order, and value and setValue find the first of them.
        current->entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return ini;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

IniFile::Section &IniFile::sectionForWriting(const QString &name)
{
    for (Section &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return section;
    }
    m_sections.append(Section{name, {}});
    return m_sections.last();
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names << section.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *found = findSection(section)) {
        for (const auto &entry : found->entries)
            names << entry.first;
    }
    return names;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return keys(section).contains(key, Qt::CaseInsensitive);
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const Section *found = findSection(section)) {
        for (const auto &entry : found->entries) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return entry.second;
        }
    }
    return defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section &target = sectionForWriting(section);
    for (auto &entry : target.entries) {
        // Only the first key of that name changes; later keys of the same name stay as they are.
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    target.entries.append({key, value});
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (const Section &section : m_sections) {
        text += QLatin1Char('[') + section.name + QLatin1String("]\n");
        for (const auto &entry : section.entries)
            text += entry.first + QLatin1Char('=') + entry.second + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    // The UTF-8 mark makes decode read the file back as UTF-8 rather than as Windows-1252.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool IniFile::save(const QString &path, QString *error) const
{
    // A file without any write permission was made read-only on purpose: even a user who could
    // write it anyway (the superuser) leaves it alone.
    const QFileInfo info(path);
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // isWritable covers the user's own access. The second test also refuses a file with every
    // write bit clear, even when isWritable is true.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & writeBits))) {
        if (error)
            *error = translate(QStringLiteral("El archivo es de solo lectura."));
        return false;
    }
    // Unless it falls back to writing in place, QSaveFile writes to a separate file and replaces
    // the target only on commit, so a failed write leaves the old file as it was.
    QSaveFile file(path);
    // A folder where no new file may be made still lets a writable file be rewritten in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(toBytes()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace parvela::text
