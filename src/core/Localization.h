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

class QObject;

// One language the program can be switched to.
struct LanguageInfo {
    QString name;           // as stored in the settings and named by the column of Idioma
    QString code;           // two letters
    int localeId;           // the Windows locale identifier the language stands for
    QString qtTranslation;  // suffix of Qt's own translation file ("" for Qt's built-in English)
};
// The language of a stored name ("中文" and "日本語" stand for Chinese and Japanese); null when the
// name is none of the seven.
const LanguageInfo *FindLanguage(const QString &name);

// Switches the language: the column LocalizeText reads, the message dialogs' captions and buttons,
// Qt's own dialog texts, and hints off throughout. A name outside the seven languages still
// switches the column and the dialog texts, but keeps the language code and Qt's texts.
void SetLanguage(const QString &name);
QString CurrentLanguageName();
QString CurrentLanguageCode();
// The report designer's language file for the current language, inside the data folder.
QString ReportDesignerLanguageFile(const QString &dataDir);

// Translates the captions of a window and of everything it holds, and gives it the shared look:
// grids draw their focused row, buttons take their glyph by their "Tag" property. For the main
// window it also applies the settings' money decimals and background picture. See
// FormLocalizer.cpp for which texts are translated.
void LocalizeForm(QObject *component, bool mainWindow = false);

// True when the focused widget is a grid or an editor open in one of its cells.
bool ActiveControlInGrid();
