/*
 * LanguageDatabase keeps the open SQLite language file and a hash that maps each Native text to
 * one column of Idioma. open and setLanguageColumn both reload the hash, while translate and
 * LocalizeText only look texts up in it. A successful open also installs LocalizeText as the
 * translator hook of the text layer.
 */
#include "core/Localization.h"

#include "platform/db/Database.h"
#include "platform/text/Translate.h"

#include <QSqlQuery>
#include <QSqlRecord>

using parvela::db::ConnectionSpec;
using parvela::db::Database;

LanguageDatabase &LanguageDatabase::instance()
{
    static LanguageDatabase languages;
    return languages;
}

void LanguageDatabase::open(const QString &path)
{
    // The old translations go first; if the open then throws, the instance is left closed and
    // texts pass through unchanged.
    close();
    m_database = Database::open(ConnectionSpec::sqliteFile(path));
    load();
    // Reached only after a successful open and load.
    parvela::text::translatorHook().install([](const QString &text) { return LocalizeText(text); });
}

void LanguageDatabase::close()
{
    m_translations.clear();
    m_database.reset();
}

void LanguageDatabase::setLanguageColumn(const QString &column)
{
    m_column = column;
    load();
}

QStringList LanguageDatabase::languageColumns() const
{
    QStringList columns;
    if (!m_database)
        return columns;
    const QSqlRecord record = m_database->connection().record(QStringLiteral("Idioma"));
    for (int i = 0; i < record.count(); ++i) {
        // Native is the key column, not a language, so it is left out of the list.
        if (record.fieldName(i) != QLatin1String("Native"))
            columns << record.fieldName(i);
    }
    return columns;
}

// The whole column is read once per language: look-ups then cost a hash probe.
void LanguageDatabase::load()
{
    m_translations.clear();
    // With the database closed or the column missing, the hash stays empty and every text comes
    // back unchanged.
    if (!m_database || !m_database->hasColumn(QStringLiteral("Idioma"), m_column))
        return;
    QSqlQuery query = m_database->run(QStringLiteral("SELECT Native, %1 FROM Idioma")
                                          .arg(m_database->dialect().quoteIdentifier(m_column)));
    while (query.next()) {
        const QString native = query.value(0).toString();
        // When Native values are duplicated, the first row read wins.
        if (!m_translations.contains(native))
            m_translations.insert(native, query.value(1).toString());
    }
}

QString LanguageDatabase::translate(const QString &text) const
{
    const auto found = m_translations.constFind(text);
    return found == m_translations.constEnd() ? text : found.value();
}

QString LocalizeText(const QString &text)
{
    return LanguageDatabase::instance().translate(text);
}
