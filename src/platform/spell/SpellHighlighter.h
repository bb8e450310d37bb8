#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QTextBlock;
class QTextDocument;

namespace parvela::spell {

class SpellChecker;

// Check as you type: the misspelled words of a text document are underlined with a red wave.
// The block being edited is checked at once; a whole document (when the highlighter is put on it,
// when the dictionaries finish loading, when the marks come back after printing) is checked in
// short slices between turns of the event loop, so the window keeps answering input.
class SpellHighlighter : public QObject {
    Q_OBJECT
public:
    SpellHighlighter(QTextDocument *document, SpellChecker *checker);

    // Puts a highlighter on the document unless it has one already.
    static void attach(QTextDocument *document, SpellChecker *checker);
    // The document's highlighter, or none.
    static SpellHighlighter *of(const QTextDocument *document);

    // Takes every mark off at once (for printing: paper shows no red) and stops checking until
    // showMarks, which checks the whole document again in slices.
    void hideMarks();
    void showMarks();

private:
    void onContentsChange(int position, int removed, int added);
    void checkAll();
    void checkSlice();
    void checkBlock(QTextBlock block);
    void setBlockMarks(const QTextBlock &block, const QList<QPair<int, int>> &misspellings);

    QTextDocument *m_document;
    QPointer<SpellChecker> m_checker;
    QTimer m_slice;
    // Blocks whose user state equals the current round are checked; a new round (new dictionary,
    // marks shown again) makes every block pending without touching it.
    int m_round = 0;
    int m_scanFrom = 0; // where the pending blocks may start; past the end when none are left
    bool m_hidden = false;
    bool m_settingMarks = false;
};

} // namespace parvela::spell
