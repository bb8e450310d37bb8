#include "platform/spell/SpellHighlighter.h"

#include "platform/spell/SpellChecker.h"

#include <QTextDocument>

namespace parvela::spell {

SpellHighlighter::SpellHighlighter(QTextDocument *document, SpellChecker *checker)
    : QSyntaxHighlighter(document), m_checker(checker)
{
    connect(checker, &SpellChecker::loaded, this, &QSyntaxHighlighter::rehighlight);
}

void SpellHighlighter::attach(QTextDocument *document, SpellChecker *checker)
{
    if (!document || !checker || document->findChild<SpellHighlighter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new SpellHighlighter(document, checker);
}

void SpellHighlighter::highlightBlock(const QString &text)
{
    if (!m_checker)
        return;
    QTextCharFormat wrong;
    wrong.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wrong.setUnderlineColor(Qt::red);
    for (const auto &[start, length] : m_checker->misspellings(text))
        setFormat(start, length, wrong);
}

} // namespace parvela::spell
