#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace parvela::text {

// An INI file held in memory, read and written by the rules of the program's own files (cfg.ini,
// layout files):
// - the encoding comes from the byte-order mark (UTF-8, UTF-16 LE or BE); without one the text is
//   Windows-1252;
// - every line is trimmed; empty lines and lines starting with ";" are ignored; "[name]" opens a
//   section; a line with "=" holds a key before the first "=" and its value after it, both
//   trimmed; lines before the first section and other lines are ignored;
// - section and key names match without regard to case; the first of repeated keys is the one read.
// Written back as UTF-8 with a byte-order mark: each section's "[name]" line, its "key=value" lines
// in order, and one empty line.
class IniFile {
public:
    IniFile() = default;

    // The content of the file; a missing or unreadable file gives an empty object.
    static IniFile load(const QString &path);
    static IniFile parse(const QByteArray &bytes);
    // The bytes decoded by their byte-order mark, or as Windows-1252 without one.
    static QString decode(const QByteArray &bytes);
    // Whether the bytes read as text: once decoded, no C0 control character but tab, line and page
    // breaks, no DEL, and nothing that could not be decoded. Binary content is no INI file at all.
    static bool isText(const QByteArray &bytes);

    bool isEmpty() const { return m_sections.isEmpty(); }
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    // Sets the first key of that name, or adds it (and its section) at the end.
    void setValue(const QString &section, const QString &key, const QString &value);

    QByteArray toBytes() const;
    // Replaces the file with toBytes(). A file that exists but may not be written is refused, never
    // replaced behind the user's back. On failure returns false and says why in *error.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    const Section *findSection(const QString &name) const;
    Section &sectionForWriting(const QString &name);

    QList<Section> m_sections;
};

} // namespace parvela::text
