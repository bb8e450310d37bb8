#include "platform/ui/SlicedTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace parvela::ui {

namespace {

// What one turn of the event loop spends on the layout, and how far each request reaches: asking
// for a block's place lays the document out up to that block (in steps of the layout's own).
constexpr int SliceMs = 12;
constexpr int CharactersPerRequest = 1000;
// How often the editor's scroll bars follow the layout while it goes on.
constexpr int SizeShownEveryMs = 250;

} // namespace

SlicedTextLayout *SlicedTextLayout::watchOf(const QTextDocument *document)
{
    return document->documentLayout()->findChild<SlicedTextLayout *>(QString(), Qt::FindDirectChildrenOnly);
}

void SlicedTextLayout::watch(QTextDocument *document)
{
    if (watchOf(document) == nullptr)
        new SlicedTextLayout(document, document->documentLayout());
}

bool SlicedTextLayout::isLayingOut(const QTextDocument *document)
{
    const SlicedTextLayout *watch = watchOf(document);
    return watch != nullptr && watch->m_active;
}

SlicedTextLayout::SlicedTextLayout(QTextDocument *document, QAbstractTextDocumentLayout *layout)
    : QObject(layout), m_document(document), m_layout(layout)
{
    // Started again at the end of each slice, not on a repeat: a repeating timer's next turn is
    // reckoned from the start of the slice before, so after a long slice it would come before
    // the other timers that fell due meanwhile and two slices would run with nothing between.
    m_turns.setSingleShot(true);
    m_turns.setInterval(0);
    connect(&m_turns, &QTimer::timeout, this, &SlicedTextLayout::slice);
    // Every change the layout takes in (a new width, an edit) may start its own steps again.
    connect(layout, &QAbstractTextDocumentLayout::update, this, &SlicedTextLayout::restart);
    layout->installEventFilter(this);
    restart();
}

// The layout says nothing of how far it has come: the requests start again from the top, those
// for what is laid out already costing next to nothing.
void SlicedTextLayout::restart()
{
    m_position = 0;
    m_active = true;
    m_sinceSizeShown.invalidate();
    m_turns.start();
}

void SlicedTextLayout::slice()
{
    QElapsedTimer spent;
    spent.start();
    const int end = std::max(0, m_document->characterCount() - 1);
    QRectF reached;
    while (m_position < end && spent.elapsed() < SliceMs) {
        m_position = std::min(end, m_position + CharactersPerRequest);
        reached = m_layout->blockBoundingRect(m_document->findBlock(m_position));
    }
    const bool finished = m_position >= end;
    if (finished)
        m_active = false;
    else
        m_turns.start();
    // The editor sizes its scroll bars on this signal, which the layout's own steps would send.
    const bool sizeDue = finished || !m_sinceSizeShown.isValid() || m_sinceSizeShown.elapsed() >= SizeShownEveryMs;
    if (!reached.isNull() && sizeDue) {
        m_sinceSizeShown.start();
        emit m_layout->documentSizeChanged(QSizeF(m_document->textWidth(), reached.bottom()));
    }
}

// The layout's timers are held back while the slices do its work; its last timer, once all is
// laid out, gets through.
bool SlicedTextLayout::eventFilter(QObject *watched, QEvent *event)
{
    return m_active && watched == m_layout && event->type() == QEvent::Timer;
}

} // namespace parvela::ui
