#pragma once

#include "platform/rtf/RtfTokenizer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;
class QTextList;
class QTextTable;

namespace parvela::rtf {

// Reads one RTF stream into a QTextDocument through a cursor: a stack of group states (character
// and paragraph properties, the destination, \uc), the font and colour tables, and the tables,
// lists, fields and pictures under construction.
struct RtfReadControl;

class RtfReader {
public:
    // The control, when given, is told how far the read has come and may stop it.
    explicit RtfReader(QTextDocument *document, RtfReadControl *control = nullptr);
    void read(QByteArrayView input);
    // False when part of the input was passed over: groups nested deeper than the reader follows,
    // or the rest of a read that was stopped.
    bool readWhole() const { return m_readWhole; }

private:
    enum class Destination { Text, Skip, FontTable, ColorTable, Picture, FieldInstruction, Numbering, ListTable };
    enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };
    enum class PictureKind { None, Png, Jpeg, Other };

    struct CharState {
        int font = -1;
        int halfPoints = 24;
        bool bold = false, italic = false, underline = false, strike = false, hidden = false, protect = false;
        int foreground = 0, background = 0;
        int vertical = 0;   // 1 superscript, 2 subscript
        int raise = 0;      // half-points above (below when negative) the line, the size kept
        QString href;
        bool operator==(const CharState &) const = default;
    };
    struct ParaState {
        Qt::Alignment alignment = Qt::AlignLeft;
        int left = 0, right = 0, first = 0, before = 0, after = 0;   // twips
        QList<int> tabs;
        ListKind list = ListKind::None;
        int level = 0;
        bool inTable = false;
    };
    struct GroupState {
        CharState chars;
        ParaState para;
        Destination destination = Destination::Text;
        int unicodeSkip = 1;
        qsizetype start = 0;
    };
    struct Picture {
        PictureKind kind = PictureKind::None;
        QByteArray hex, binary;
        int width = 0, height = 0, goalWidth = 0, goalHeight = 0, scaleX = 100, scaleY = 100;
    };

    GroupState &state() { return m_stack.last(); }
    bool stopAsked(const RtfToken &token);
    void openGroup(qsizetype offset);
    void closeGroup(qsizetype offset);
    void controlWord(const RtfToken &token);
    bool destinationWord(QByteArrayView word, const RtfToken &token);
    bool characterWord(QByteArrayView word, const RtfToken &token);
    bool paragraphWord(QByteArrayView word, const RtfToken &token);
    bool tableWord(QByteArrayView word, const RtfToken &token);
    bool pictureWord(QByteArrayView word, const RtfToken &token);
    void controlSymbol(char symbol);
    void text(QByteArrayView bytes);
    void byte(char value);
    void character(char16_t value);

    int codePage() const;
    void flushBytes();
    void flushText();
    QTextCharFormat charFormat();
    void beginContent();
    void ensureParagraph();
    void endParagraph();
    void applyParagraphFormat();
    void applyList();
    void ensureCell();
    void leaveTable();
    void finishPicture(QByteArrayView rawGroup);
    void finishFontEntry();

    QTextDocument *m_document;
    RtfReadControl *m_control;
    int m_tokensSinceReport = 0;
    QTextCursor m_cursor;
    QByteArrayView m_input;
    QList<GroupState> m_stack;
    bool m_ignorableNext = false;
    int m_fallbackToSkip = 0;
    bool m_readWhole = true;

    int m_defaultCodePage = 1252;
    int m_defaultFont = 0;
    struct Font { QString name; int codePage = 0; };
    QHash<int, Font> m_fonts;
    int m_fontNumber = 0, m_fontCodePage = 0;
    QByteArray m_fontName;
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    QByteArray m_pendingBytes;
    int m_pendingCodePage = 1252;
    QString m_pendingText;
    CharState m_formatState;
    QTextCharFormat m_format;
    bool m_formatValid = false;

    bool m_pendingBreak = false;
    bool m_paragraphOpen = false;
    QTextList *m_lastList = nullptr;
    ListKind m_lastListKind = ListKind::None;
    int m_lastListLevel = 0;

    QTextTable *m_table = nullptr;
    int m_row = 0, m_column = 0, m_cursorRow = -1, m_cursorColumn = -1;
    bool m_rowEnded = false;
    QList<int> m_cellRights;
    // What the row definition says of the table's look: its cell padding and border width (twips),
    // -1 when it says nothing; a border explicitly none is 0.
    struct RowLook {
        int padding = -1;
        int border = -1;
    };
    RowLook m_rowLook;

    ListKind m_numbering = ListKind::None;
    QHash<int, ListKind> m_listKinds;   // \ls number -> kind, from the list tables
    QHash<int, ListKind> m_listIdKinds; // \listid -> kind of its first level
    int m_listLevelFormat = -1, m_listLevels = 0, m_listId = 0;

    QString m_fieldInstruction;
    Picture m_picture;
    int m_pictureCount = 0;
};

} // namespace parvela::rtf
