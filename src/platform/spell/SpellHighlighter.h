#pragma once

#include <QPointer>
#include <QSyntaxHighlighter>

namespace parvela::spell {

class SpellChecker;

// Check as you type: the misspelled words of a text document are underlined with a red wave.
class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    SpellHighlighter(QTextDocument *document, SpellChecker *checker);

    // Puts a highlighter on the document unless it has one already.
    static void attach(QTextDocument *document, SpellChecker *checker);

protected:
    void highlightBlock(const QString &text) override;

private:
    QPointer<SpellChecker> m_checker;
};

} // namespace parvela::spell
