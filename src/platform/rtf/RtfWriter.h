#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QStringList>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;
class QTextFrame;
class QTextFragment;
class QTextTable;

namespace parvela::rtf {

// Writes a QTextDocument as RTF that the Windows editors, word processors and unrtf read. The body
// is written first; the font and colour tables it used go into the header in front of it.
class RtfWriter {
public:
    explicit RtfWriter(const QTextDocument *document);
    QByteArray write();

private:
    void writeFrame(const QTextFrame *frame);
    void writeTable(const QTextTable *table);
    void writeCell(const QTextFrame *cellFrame, int row, int column, const QTextTable *table);
    void writeBlock(const QTextBlock &block, bool inTable);
    void writeListMark(const QTextBlock &block);
    void writeFragment(const QTextFragment &fragment);
    void writeCharacterFormat(const QTextCharFormat &format);
    void writePicture(const QTextCharFormat &format);
    void writeText(const QString &text);
    void writeWord(const char *word, int value);
    QByteArray header() const;

    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);

    const QTextDocument *m_document;
    QByteArray m_body;
    QStringList m_fonts;
    QList<QColor> m_colors;
    int m_symbolFont = -1;
};

} // namespace parvela::rtf
