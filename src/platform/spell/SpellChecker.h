#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <thread>
#include <vector>

class Hunhandle;

namespace parvela::spell {

// One hunspell dictionary: its word list and its affix (grammar) file.
struct DictionaryFiles {
    QString dictionary; // .dic
    QString affixes;    // .aff
};

// Spell checking over several hunspell dictionaries at once plus a user dictionary (a text file,
// one word a line, to which the user adds words). A word is right when any dictionary or the user
// dictionary knows it. The dictionaries load in the background; until they are loaded every word
// counts as right.
class SpellChecker : public QObject {
    Q_OBJECT
public:
    explicit SpellChecker(QObject *parent = nullptr);
    ~SpellChecker() override;

    void setDictionaries(const QList<DictionaryFiles> &dictionaries, const QString &userDictionary);
    QString userDictionaryPath() const { return m_userDictionary; }

    // Starts loading in the background (missing files are skipped); waitUntilLoaded blocks until done.
    void load();
    void waitUntilLoaded();
    void unload();
    bool isLoaded() const;
    int loadedDictionaryCount() const;

    bool isCorrect(const QString &word) const;
    QStringList suggestions(const QString &word) const;
    // Adds the word to the user dictionary and its file. A file that cannot take it throws
    // system::ShownFailure; the word is known all the same until the program ends.
    void addToUserDictionary(const QString &word);
    // Words to let pass for the rest of the run.
    void ignore(const QString &word);

    // The misspelled words of a text, as (position, length).
    QList<QPair<int, int>> misspellings(const QString &text) const;

signals:
    void loaded();

private:
    struct Dictionary;
    void loadAll();

    QList<DictionaryFiles> m_files;
    QString m_userDictionary;
    std::vector<std::unique_ptr<Dictionary>> m_dictionaries;
    QSet<QString> m_userWords;
    QSet<QString> m_ignored;
    std::thread m_loader;
    mutable QMutex m_mutex;
    bool m_loaded = false;
};

} // namespace parvela::spell
