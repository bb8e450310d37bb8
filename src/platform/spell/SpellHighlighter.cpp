#include "platform/spell/SpellHighlighter.h"

#include "platform/spell/SpellChecker.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <limits>

namespace parvela::spell {

namespace {

constexpr int SliceMilliseconds = 10;
// An edit touching this many blocks or fewer (typing, a short paste) is checked at once.
constexpr int BlocksCheckedAtOnce = 8;
constexpr int NothingPending = std::numeric_limits<int>::max();
constexpr int Unchecked = -1; // a block's user state until it is checked

QTextCharFormat misspellingFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

} // namespace

SpellHighlighter::SpellHighlighter(QTextDocument *document, SpellChecker *checker)
    : QObject(document), m_document(document), m_checker(checker)
{
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &SpellHighlighter::checkSlice);
    connect(document, &QTextDocument::contentsChange, this, &SpellHighlighter::onContentsChange);
    connect(checker, &SpellChecker::loaded, this, &SpellHighlighter::checkAll);
    checkAll();
}

void SpellHighlighter::attach(QTextDocument *document, SpellChecker *checker)
{
    if (!document || !checker || of(document))
        return;
    new SpellHighlighter(document, checker);
}

SpellHighlighter *SpellHighlighter::of(const QTextDocument *document)
{
    return document ? document->findChild<SpellHighlighter *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void SpellHighlighter::hideMarks()
{
    m_hidden = true;
    m_slice.stop();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        setBlockMarks(block, {});
}

void SpellHighlighter::showMarks()
{
    m_hidden = false;
    checkAll();
}

void SpellHighlighter::checkAll()
{
    ++m_round;
    m_scanFrom = 0;
    if (!m_hidden)
        m_slice.start();
}

// The edited blocks become pending; a small edit is checked on the spot so a typed word is marked
// (or loses its mark) at once. Marks set here change no text: they never come back as an edit.
void SpellHighlighter::onContentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    if (m_settingMarks || m_hidden)
        return;
    const QTextBlock first = m_document->findBlock(position);
    const QTextBlock last = m_document->findBlock(position + added);
    int touched = 0;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        block.setUserState(Unchecked);
        ++touched;
        if (block == last)
            break;
    }
    if (touched > BlocksCheckedAtOnce) {
        m_scanFrom = qMin(m_scanFrom, position);
        m_slice.start();
        return;
    }
    for (QTextBlock block = first; touched-- > 0 && block.isValid(); block = block.next())
        checkBlock(block);
    // A scan under way goes back over the edit: the positions after it have moved.
    if (m_scanFrom != NothingPending)
        m_scanFrom = qMin(m_scanFrom, position);
}

void SpellHighlighter::checkSlice()
{
    if (m_hidden || !m_checker)
        return;
    QElapsedTimer clock;
    clock.start();
    QTextBlock block = m_document->findBlock(m_scanFrom);
    for (; block.isValid() && clock.elapsed() < SliceMilliseconds; block = block.next()) {
        if (block.userState() != m_round)
            checkBlock(block);
    }
    if (block.isValid()) {
        m_scanFrom = block.position();
        m_slice.start();
    } else {
        m_scanFrom = NothingPending;
    }
}

void SpellHighlighter::checkBlock(QTextBlock block)
{
    if (!m_checker)
        return;
    setBlockMarks(block, m_checker->misspellings(block.text()));
    block.setUserState(m_round);
}

// Sets the block's extra formats the way a syntax highlighter does, and has the block painted
// again; a block whose marks stay the same is left alone (that is most of a long document).
void SpellHighlighter::setBlockMarks(const QTextBlock &block, const QList<QPair<int, int>> &misspellings)
{
    QTextLayout *layout = block.layout();
    QList<QTextLayout::FormatRange> marks;
    marks.reserve(misspellings.size());
    for (const auto &[start, length] : misspellings)
        marks.append({start, length, misspellingFormat()});
    if (marks == layout->formats())
        return;
    m_settingMarks = true;
    layout->setFormats(marks);
    m_document->markContentsDirty(block.position(), block.length());
    m_settingMarks = false;
}

} // namespace parvela::spell
