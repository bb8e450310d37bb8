/*
 * Checks words against several hunspell dictionaries plus a set of user words. load() runs loadAll
 * on its own thread, which builds the dictionaries and reads the user file, swaps them in under
 * the mutex, then queues loaded() to the object's thread. unload() joins that thread before
 * clearing, so setDictionaries, a second load and the destructor wait for a running load. Every
 * query takes the mutex. misspellings cuts text into words with a regular expression and asks
 * isCorrect about each one.
 */
#include "platform/spell/SpellChecker.h"

#include "platform/system/ShownFailure.h"
#include "platform/text/Translate.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <algorithm>
#include <hunspell/hunspell.h>

namespace parvela::spell {

// A Latin-1 dictionary is given words as Latin-1 bytes; any other encoding name gets UTF-8, in
// both directions.
struct SpellChecker::Dictionary {
    Hunhandle *handle = nullptr;
    bool latin1 = false;

    ~Dictionary()
    {
        if (handle)
            Hunspell_destroy(handle);
    }
    QByteArray encode(const QString &word) const { return latin1 ? word.toLatin1() : word.toUtf8(); }
    QString decode(const char *text) const { return latin1 ? QString::fromLatin1(text) : QString::fromUtf8(text); }
    // For a Latin-1 dictionary a word with a character above U+00FF is skipped, since toLatin1
    // cannot carry it. For example, "naïve" passes (ï is U+00EF) but "œuvre" (œ is U+0153) does
    // not.
    bool representable(const QString &word) const
    {
        return !latin1 || std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 256; });
    }
};

SpellChecker::SpellChecker(QObject *parent) : QObject(parent) {}

SpellChecker::~SpellChecker()
{
    unload();
}

void SpellChecker::setDictionaries(const QList<DictionaryFiles> &dictionaries, const QString &userDictionary)
{
    unload();
    m_files = dictionaries;
    m_userDictionary = userDictionary;
}

void SpellChecker::load()
{
    unload();
    m_loader = std::thread([this] {
        loadAll();
        QMetaObject::invokeMethod(this, &SpellChecker::loaded, Qt::QueuedConnection);
    });
}

void SpellChecker::loadAll()
{
    // Built in a local vector without the lock, so queries keep answering while hunspell reads its
    // files.
    std::vector<std::unique_ptr<Dictionary>> dictionaries;
    for (const DictionaryFiles &files : std::as_const(m_files)) {
        // A pair missing either file is skipped, as is one hunspell cannot open, so the loaded
        // count may be lower than m_files.
        if (!QFileInfo::exists(files.dictionary) || !QFileInfo::exists(files.affixes))
            continue;
        auto dictionary = std::make_unique<Dictionary>();
        dictionary->handle = Hunspell_create(QFile::encodeName(files.affixes).constData(),
                                             QFile::encodeName(files.dictionary).constData());
        if (!dictionary->handle)
            continue;
        const QByteArray encoding = QByteArray(Hunspell_get_dic_encoding(dictionary->handle)).toUpper();
        dictionary->latin1 = encoding.startsWith("ISO8859-1") || encoding.startsWith("ISO-8859-1")
            || encoding.startsWith("ISO8859-15");
        dictionaries.push_back(std::move(dictionary));
    }
    QSet<QString> userWords;
    QFile user(m_userDictionary);
    if (!m_userDictionary.isEmpty() && user.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : user.readAll().split('\n')) {
            const QString word = QString::fromUtf8(line).trimmed();
            if (!word.isEmpty())
                userWords.insert(word);
        }
    }
    // The lock is held only for the swap, and m_loaded turns true only together with the new data.
    QMutexLocker lock(&m_mutex);
    m_dictionaries = std::move(dictionaries);
    m_userWords = std::move(userWords);
    m_loaded = true;
}

void SpellChecker::waitUntilLoaded()
{
    if (m_loader.joinable())
        m_loader.join();
}

void SpellChecker::unload()
{
    waitUntilLoaded();
    QMutexLocker lock(&m_mutex);
    m_dictionaries.clear();
    m_userWords.clear();
    m_loaded = false;
}

bool SpellChecker::isLoaded() const
{
    QMutexLocker lock(&m_mutex);
    return m_loaded;
}

int SpellChecker::loadedDictionaryCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_dictionaries.size());
}

bool SpellChecker::isCorrect(const QString &word) const
{
    QMutexLocker lock(&m_mutex);
    // User and ignored words pass before any dictionary is asked. With no dictionary loaded (not
    // yet loaded, or none found) every word counts as right.
    if (!m_loaded || m_dictionaries.empty() || m_userWords.contains(word) || m_ignored.contains(word))
        return true;
    for (const auto &dictionary : m_dictionaries) {
        if (dictionary->representable(word) && Hunspell_spell(dictionary->handle, dictionary->encode(word).constData()))
            return true;
    }
    return false;
}

QStringList SpellChecker::suggestions(const QString &word) const
{
    QMutexLocker lock(&m_mutex);
    QStringList result;
    for (const auto &dictionary : m_dictionaries) {
        if (!dictionary->representable(word))
            continue;
        char **list = nullptr;
        // Suggestions from each dictionary are appended in dictionary order, keeping only the
        // first copy of a repeated one. Each list is freed through the handle that made it.
        const int count = Hunspell_suggest(dictionary->handle, &list, dictionary->encode(word).constData());
        for (int i = 0; i < count; ++i) {
            const QString suggestion = dictionary->decode(list[i]);
            if (!result.contains(suggestion))
                result << suggestion;
        }
        Hunspell_free_list(dictionary->handle, &list, count);
    }
    return result;
}

void SpellChecker::addToUserDictionary(const QString &word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    if (m_userWords.contains(trimmed))
        return;
    // The word is added to the set before the file is written, so a failed write throws but the
    // word stays known. The locker releases the mutex as the exception leaves.
    m_userWords.insert(trimmed);
    if (m_userDictionary.isEmpty())
        return;
    QFile file(m_userDictionary);
    // Appended as one UTF-8 line, the format loadAll reads back by splitting on newlines and
    // trimming.
    const QByteArray line = (trimmed + QLatin1Char('\n')).toUtf8();
    if (!file.open(QIODevice::Append) || file.write(line) != line.size() || !file.flush())
        throw system::ShownFailure(text::translate(QStringLiteral("La palabra «%1» se acepta mientras el programa siga abierto, pero no se ha podido guardar en el diccionario del usuario «%2».")).arg(trimmed, m_userDictionary),
                                   file.errorString(), m_userDictionary);
}

void SpellChecker::ignore(const QString &word)
{
    QMutexLocker lock(&m_mutex);
    m_ignored.insert(word);
}

QList<QPair<int, int>> SpellChecker::misspellings(const QString &text) const
{
    // A word starts with a letter and goes on with letters, combining marks and straight or curly
    // apostrophes, so "don't" is a single word.
    static const QRegularExpression words(QStringLiteral("[\\p{L}][\\p{L}\\p{M}'’]*"));
    QList<QPair<int, int>> found;
    auto it = words.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        QString word = match.captured();
        // Trailing apostrophes are dropped before checking. For example, "dogs’" matches 5
        // characters, is checked as "dogs", and is reported at the same start with length 4, so
        // the mark does not cover the apostrophe.
        while (word.endsWith(QLatin1Char('\'')) || word.endsWith(QChar(0x2019)))
            word.chop(1);
        if (!isCorrect(word))
            found.append({int(match.capturedStart()), int(word.size())});
    }
    return found;
}

} // namespace parvela::spell
