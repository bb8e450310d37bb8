#pragma once

#include <QHash>
#include <QString>
#include <memory>

namespace parvela::db {
class Database;
}

// The translation of the program's Spanish texts: table Idioma of the language database holds the
// Spanish text in column Native and one column per language.
class LanguageDatabase {
public:
    static LanguageDatabase &instance();

    // Opens the language database file; the previous one, if any, is closed. Throws DbError.
    void open(const QString &path);
    void close();
    bool isOpen() const { return m_database != nullptr; }

    // The column texts are taken from ("Español" until a language is set). Loads that column.
    void setLanguageColumn(const QString &column);
    QString languageColumn() const { return m_column; }
    QStringList languageColumns() const;

    // The text in the current column of the row whose Native is exactly this text (case counts),
    // also when that translation is empty; a text without a row comes back unchanged.
    QString translate(const QString &text) const;

private:
    void load();

    std::unique_ptr<parvela::db::Database> m_database;
    QString m_column = QStringLiteral("Español");
    QHash<QString, QString> m_translations;
};

// The program's texts pass through here before they are shown.
QString LocalizeText(const QString &text);
