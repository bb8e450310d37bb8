#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QAbstractTextDocumentLayout;
class QTextDocument;

namespace parvela::ui {

// Lays a long rich-text document out a slice at a time while the event loop turns. Qt's own
// layout of a document shown in an editor goes on by a timer in steps that double up to 200,000
// characters, each taken in one go: a quarter of a second and more with the window frozen on a
// megabyte of notes. Watching the document's layout, this takes over those steps: each turn of
// the event loop lays out what fits in a few milliseconds, and the editor's scroll bars follow a
// few times a second (each change of their range paints them again).
class SlicedTextLayout : public QObject {
    Q_OBJECT
public:
    // From now on, for as long as the document keeps its layout (the watch goes with it).
    static void watch(QTextDocument *document);
    // Whether slices of the document are still to be laid out.
    static bool isLayingOut(const QTextDocument *document);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static SlicedTextLayout *watchOf(const QTextDocument *document);
    SlicedTextLayout(QTextDocument *document, QAbstractTextDocumentLayout *layout);
    void restart();
    void slice();

    QTextDocument *m_document;
    QAbstractTextDocumentLayout *m_layout;
    QTimer m_turns;
    QElapsedTimer m_sinceSizeShown;   // since the editor was last told how far the layout reaches
    int m_position = 0;               // what is laid out for certain
    bool m_active = false;
};

} // namespace parvela::ui
