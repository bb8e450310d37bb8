// Spell checking with the dictionaries delivered in the data folder: words of every language,
// the user dictionary, check as you type and the spelling dialog.
#include "platform/spell/SpellCheckDialog.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellHighlighter.h"
#include "support/BackEnds.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace parvela::spell;

// Slots run in declaration order against one shared m_checker, so later tests see whatever earlier
// ones added to it; initTestCase must load the dictionaries before any check.
class TestSpellChecker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void words_data();
    void words();
    void suggestionsAndUserDictionary();
    void unwritableUserDictionaryIsTold();
    void checkAsYouTypeUnderlinesWrongWords();
    void typedWordIsMarkedAndCorrectedUnmarked();
    void longDocumentIsMarkedInSlices();
    void dialogChangesTheWordInTheEditor();

private:
    QList<DictionaryFiles> deliveredDictionaries() const;

    // Holds the user dictionary file for m_checker, so each run starts without user words.
    QTemporaryDir m_dir;
    SpellChecker m_checker;
};

// Pairs each language's word list (.dic) with its affix file (.aff) in the data folder, in a fixed
// order; nothing is opened here, so a missing file only shows up in initTestCase.
QList<DictionaryFiles> TestSpellChecker::deliveredDictionaries() const
{
    const QDir data(parvela::testing::dataFolder());
    QList<DictionaryFiles> files;
    for (const char *language : {"es_ES", "en_US", "ca_ES", "de_DE", "fr_FR"})
        files.append({data.filePath(QString::fromLatin1(language) + QStringLiteral(".dic")),
                      data.filePath(QString::fromLatin1(language) + QStringLiteral(".aff"))});
    return files;
}

void TestSpellChecker::initTestCase()
{
    // Checking every pair first names the missing file in the failure, instead of leaving only a
    // wrong count below.
    for (const DictionaryFiles &files : deliveredDictionaries())
        QVERIFY2(QFile::exists(files.dictionary) && QFile::exists(files.affixes), qPrintable(files.dictionary));
    m_checker.setDictionaries(deliveredDictionaries(), m_dir.filePath(QStringLiteral("User.dic")));
    // The spy exists before load() is called, so the loaded signal is recorded however soon it
    // comes; the wait allows up to 30 seconds.
    QSignalSpy loaded(&m_checker, &SpellChecker::loaded);
    m_checker.load();
    QVERIFY(loaded.wait(30000));
    // Five, one per language listed in deliveredDictionaries.
    QCOMPARE(m_checker.loadedDictionaryCount(), 5);
}

void TestSpellChecker::words_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("right");
    // One word per delivered language, all accepted by the single checker that holds the five
    // dictionaries.
    QTest::newRow("Spanish") << "añadiría" << true;
    QTest::newRow("English") << "bookkeeping" << true;
    QTest::newRow("Catalan") << "comptabilitat" << true;
    QTest::newRow("German") << "Buchhaltung" << true;
    QTest::newRow("French") << "comptabilité" << true;
    // Neither word is in any of the five dictionaries; "contavilidad" is also the misspelling used
    // by the suggestion, typing and dialog tests.
    QTest::newRow("nonsense") << "xqzwvkj" << false;
    QTest::newRow("misspelt") << "contavilidad" << false;
}

void TestSpellChecker::words()
{
    QFETCH(QString, word);
    QFETCH(bool, right);
    QCOMPARE(m_checker.isCorrect(word), right);
}

void TestSpellChecker::suggestionsAndUserDictionary()
{
    // "contabilidad" differs from the misspelling by one letter and must be among the suggestions.
    QVERIFY(m_checker.suggestions(QStringLiteral("contavilidad")).contains(QStringLiteral("contabilidad")));
    m_checker.addToUserDictionary(QStringLiteral("Parvela"));
    QVERIFY(m_checker.isCorrect(QStringLiteral("Parvela")));
    // The file holds exactly one line, so the word was written once, ended by a newline, and the
    // file held no other words before.
    QFile user(m_checker.userDictionaryPath());
    QVERIFY(user.open(QIODevice::ReadOnly));
    QCOMPARE(user.readAll(), QByteArray("Parvela\n"));
    // The user's words are there again at the next load.
    m_checker.load();
    // waitUntilLoaded blocks until the reload is done, instead of waiting on the loaded signal as
    // initTestCase does.
    m_checker.waitUntilLoaded();
    QVERIFY(m_checker.isCorrect(QStringLiteral("Parvela")));
}

// A user dictionary that cannot be written is said so, naming the file; the word counts as right
// until the program ends.
void TestSpellChecker::unwritableUserDictionaryIsTold()
{
    // A directory is created where the user dictionary file should be, so writing the word there
    // must fail.
    QTemporaryDir dir;
    const QString notAFile = dir.filePath(QStringLiteral("user.dic"));
    QVERIFY(QDir().mkpath(notAFile));
    SpellChecker checker;
    // No language dictionaries are given; only the user dictionary path matters here.
    checker.setDictionaries({}, notAFile);
    try {
        checker.addToUserDictionary(QStringLiteral("Zarandajas"));
        QFAIL("a word went into a dictionary file that cannot be written");
    } catch (const parvela::system::ShownFailure &failure) {
        QCOMPARE(failure.subject(), notAFile);
        QVERIFY2(failure.message().contains(notAFile), qPrintable(failure.message()));
    }
    QVERIFY(checker.isCorrect(QStringLiteral("Zarandajas")));
}

void TestSpellChecker::checkAsYouTypeUnderlinesWrongWords()
{
    QPlainTextEdit editor;
    SpellHighlighter::attach(editor.document(), &m_checker);
    // Attaching a second time to the same document must not add a second highlighter, as the count
    // of SpellHighlighter children checks.
    SpellHighlighter::attach(editor.document(), &m_checker);
    QCOMPARE(editor.document()->findChildren<SpellHighlighter *>().size(), 1);
    editor.setPlainText(QStringLiteral("La casa xqzwvkj"));
    // Marks are read straight from the first block's layout, already set by setPlainText without a
    // turn of the event loop.
    const QList<QTextLayout::FormatRange> formats = editor.document()->firstBlock().layout()->formats();
    QCOMPARE(formats.size(), 1);
    // "La casa " is eight characters, so the nonsense word starts at 8 and runs 7.
    QCOMPARE(formats.first().start, 8);
    QCOMPARE(formats.first().length, 7);
    QCOMPARE(formats.first().format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
}

namespace {

using Mark = std::tuple<int, int, int>; // block number, start, length

// Walks every block in order and keeps only ranges drawn with the spell-check underline, so other
// formats never count; marks come out by block, then in the layout's own order.
QList<Mark> spellMarks(const QTextDocument *document)
{
    QList<Mark> marks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                marks.append({block.blockNumber(), range.start, range.length});
        }
    }
    return marks;
}

// Lets the event loop turn until the document shows the expected marks; answers how many turns
// brought new marks (one turn doing the whole document would answer 1).
int turnsUntilMarked(const QTextDocument *document, const QList<Mark> &expected)
{
    int turnsWithNewMarks = 0;
    qsizetype shown = 0;
    // The 100000-turn cap ends the loop if the marks never reach the expected count; the caller's
    // comparison then fails.
    for (int turn = 0; turn < 100000 && shown < expected.size(); ++turn) {
        QCoreApplication::processEvents();
        const qsizetype now = spellMarks(document).size();
        // A turn counts only when the number of marks grew.
        turnsWithNewMarks += now > shown;
        shown = now;
    }
    return turnsWithNewMarks;
}

} // namespace

// A word is marked as it is typed and loses its mark when corrected, without waiting for the
// event loop; the word in the next paragraph keeps its own mark.
void TestSpellChecker::typedWordIsMarkedAndCorrectedUnmarked()
{
    QPlainTextEdit editor;
    SpellHighlighter::attach(editor.document(), &m_checker);
    // The text goes through the editor as key presses, so marking has to follow each keystroke.
    QTest::keyClicks(&editor, QStringLiteral("Mi contavilidad"));
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, QStringLiteral("xqzwvkj"));
    // "Mi " puts the misspelling at 3 with length 12 in block 0; the nonsense word fills block 1
    // from 0 for 7.
    QCOMPARE(spellMarks(editor.document()), (QList<Mark>{{0, 3, 12}, {1, 0, 7}}));

    QTextCursor cursor(editor.document()->firstBlock());
    // Position 8 is the 'v' of "contavilidad" (M=0, i=1, space=2, c=3 … a=7), which is deleted and
    // replaced by 'b'.
    cursor.setPosition(8);
    cursor.deleteChar();
    cursor.insertText(QStringLiteral("b"));
    QCOMPARE(editor.document()->firstBlock().text(), QStringLiteral("Mi contabilidad"));
    // Block 0's mark is gone at once while block 1's mark stays.
    QCOMPARE(spellMarks(editor.document()), (QList<Mark>{{1, 0, 7}}));
}

// A long document is marked over several turns of the event loop, every misspelling in the end;
// the marks come off at once for printing and come back, again over several turns.
void TestSpellChecker::longDocumentIsMarkedInSlices()
{
    QTemporaryDir dir;
    const DictionaryFiles tiny{dir.filePath(QStringLiteral("tiny.dic")), dir.filePath(QStringLiteral("tiny.aff"))};
    // A three-word dictionary: "la", "casa" and "verde" are right, so "cassa" is the only
    // misspelling in the text below.
    for (const auto &[path, content] : {std::pair{tiny.dictionary, QByteArray("3\nla\ncasa\nverde\n")},
                                        std::pair{tiny.affixes, QByteArray("SET UTF-8\n")}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    SpellChecker checker;
    // An empty user dictionary path, so no user words take part.
    checker.setDictionaries({tiny}, QString());
    checker.load();
    checker.waitUntilLoaded();

    QStringList paragraphs;
    QList<Mark> expected;
    for (int i = 0; i < 20000; ++i) {
        // Paragraphs 0, 97, 194 … 19982 are wrong, 207 in all; "la casa verde la " is 17
        // characters, so "cassa" sits at 17 with length 5.
        const bool wrong = i % 97 == 0;
        paragraphs << (wrong ? QStringLiteral("la casa verde la cassa verde la casa verde")
                             : QStringLiteral("la casa verde la casa verde la casa verde"));
        if (wrong)
            expected.append({i, 17, 5});
    }
    QTextDocument document;
    document.setPlainText(paragraphs.join(QLatin1Char('\n')));
    SpellHighlighter::attach(&document, &checker);
    // Nothing is marked right after attach, so marking a document of this size is left to later
    // turns of the event loop.
    QVERIFY(spellMarks(&document).isEmpty());
    QCOMPARE_GT(turnsUntilMarked(&document, expected), 1);
    QCOMPARE(spellMarks(&document), expected);

    // hideMarks clears every mark before it returns, with no turn of the event loop.
    SpellHighlighter::of(&document)->hideMarks();
    QVERIFY(spellMarks(&document).isEmpty());
    SpellHighlighter::of(&document)->showMarks();
    QCOMPARE_GT(turnsUntilMarked(&document, expected), 1);
    QCOMPARE(spellMarks(&document), expected);
}

void TestSpellChecker::dialogChangesTheWordInTheEditor()
{
    QLineEdit editor(QStringLiteral("Mi contavilidad y xqzwvkj"));
    // The dialog starts at the first misspelt word of the line edit's text.
    SpellCheckDialog dialog(&editor, &m_checker);
    QCOMPARE(dialog.currentWord(), QStringLiteral("contavilidad"));
    QVERIFY(dialog.currentSuggestions().contains(QStringLiteral("contabilidad")));
    // Choosing a replacement writes it into the editor and moves on to the next misspelling.
    dialog.change(QStringLiteral("contabilidad"));
    QCOMPARE(editor.text(), QStringLiteral("Mi contabilidad y xqzwvkj"));
    QCOMPARE(dialog.currentWord(), QStringLiteral("xqzwvkj"));
    // Ignoring the last misspelling leaves no current word and accepts the dialog; hasMisspellings
    // on the same checker then finds none, so the ignored word no longer counts as wrong for it.
    dialog.ignoreAll();
    QCOMPARE(dialog.currentWord(), QString());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!SpellCheckDialog::hasMisspellings(&editor, &m_checker));
}

QTEST_MAIN(TestSpellChecker)
#include "tst_spellchecker.moc"
