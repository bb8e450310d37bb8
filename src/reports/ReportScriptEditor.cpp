/*
 * Gives the report template's script a code editor with Pascal-style colouring and a compile
 * check. The constructor builds a monospace, non-wrapping QPlainTextEdit, attaches the highlighter
 * to its document and connects the button's click to compile(). compile() parses the whole text.
 * On a ScriptError it stores the error line, uses tokenAt to find the word at the error column,
 * shows the message in the label and paints that line as a full-width extra selection with the
 * cursor on it. On success it sets the error line back to 0.
 */
#include "reports/ReportScriptEditor.h"

#include "core/Localization.h"
#include "platform/script/Parser.h"
#include "platform/script/ScriptError.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Rules are applied in the order they are listed. A later setFormat on the same characters
// overwrites an earlier one, so quoted texts win over key words inside them, and comments win over
// everything else.
class PascalHighlighter : public QSyntaxHighlighter {
public:
    explicit PascalHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
    {
        QTextCharFormat keyword;
        keyword.setForeground(QColor(0, 0, 160));
        keyword.setFontWeight(QFont::Bold);
        QTextCharFormat text;
        text.setForeground(QColor(160, 0, 0));
        QTextCharFormat number;
        number.setForeground(QColor(0, 110, 110));
        QTextCharFormat comment;
        comment.setForeground(QColor(0, 128, 0));
        comment.setFontItalic(true);
        m_rules = {
            {QRegularExpression(QStringLiteral(
                 R"(\b(and|array|begin|case|const|div|do|downto|else|end|except|finally|for|function|if|in|mod|nil|not|of|or|procedure|repeat|shl|shr|then|to|try|until|uses|var|while|with|xor|true|false)\b)"),
                 QRegularExpression::CaseInsensitiveOption),
             keyword},
            {QRegularExpression(QStringLiteral(R"(\b\d+(\.\d+)?\b)")), number},
            {QRegularExpression(QStringLiteral("'[^']*'")), text},
            {QRegularExpression(QStringLiteral(R"(//[^\n]*|\{[^}]*\})")), comment},
        };
    }

protected:
    // Each call gets one block, which is one line of the plain-text editor. No block state is
    // kept, so every match is found within that line alone.
    void highlightBlock(const QString &line) override
    {
        for (const auto &[pattern, format] : m_rules) {
            for (auto match = pattern.globalMatch(line); match.hasNext();) {
                const QRegularExpressionMatch found = match.next();
                setFormat(int(found.capturedStart()), int(found.capturedLength()), format);
            }
        }
    }

private:
    // The pattern and format pairs, built once in the constructor and kept in their applying
    // order.
    std::vector<std::pair<QRegularExpression, QTextCharFormat>> m_rules;
};

// What stands in the text at a compile error's place: a word, a number, or one sign.
QString tokenAt(const QString &text, int line, int column)
{
    // Using line - 1 as both the first and the last section picks the single 1-based line. A line
    // past the end of the text gives an empty string, so the match fails and the result is empty.
    const QString lineText = text.section(QLatin1Char('\n'), line - 1, line - 1);
    // The column is 1-based. A column of 0 or below is clamped so the search starts at the
    // beginning of the line.
    const int from = std::max(0, column - 1);
    // The quoted alternative's closing quote is optional, so an unclosed text is taken to the end
    // of the line. For example, in "x := 'abc" at column 6 the result is "'abc".
    static const QRegularExpression token(QStringLiteral(R"(\w+|'[^']*'?|\S)"));
    // The anchor option makes the match start exactly at from. A blank at that position matches
    // nothing, and compile() then shows the message without a token.
    const QRegularExpressionMatch found = token.match(lineText, from, QRegularExpression::NormalMatch,
                                                      QRegularExpression::AnchorAtOffsetMatchOption);
    return found.hasMatch() ? found.captured() : QString();
}

} // namespace

ReportScriptEditor::ReportScriptEditor(QWidget *parent)
    : QWidget(parent), m_editor(new QPlainTextEdit(this)), m_message(new QLabel(this))
{
    m_editor->setObjectName(QStringLiteral("DesignerScript"));
    m_editor->setFont(QFont(QStringLiteral("Monospace")));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setProperty("spellCheck", false);  // code, not prose
    // The highlighter takes the document as its QObject parent and is owned by it, so no member
    // keeps it.
    new PascalHighlighter(m_editor->document());
    auto *check = new QPushButton(LocalizeText(QStringLiteral("Compilar")), this);
    check->setObjectName(QStringLiteral("ButtonCompilar"));
    connect(check, &QPushButton::clicked, this, &ReportScriptEditor::compile);
    m_message->setObjectName(QStringLiteral("LabelCompilar"));
    auto *row = new QHBoxLayout;
    // The stretch of 1 gives the label all spare width, and the button keeps its own size.
    row->addWidget(m_message, 1);
    row->addWidget(check);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor, 1);
    layout->addLayout(row);
}

bool ReportScriptEditor::compile()
{
    // Clearing first means a successful compile leaves no red line from an earlier error.
    m_editor->setExtraSelections({});
    try {
        // Only whether this throws matters; the parsed program is discarded.
        parvela::script::Parser::parseProgram(m_editor->toPlainText());
    } catch (const parvela::script::ScriptError &error) {
        m_errorLine = error.pos().line;
        const QString token = tokenAt(m_editor->toPlainText(), m_errorLine, error.pos().col);
        m_message->setText(token.isEmpty()
                               ? LocalizeText(QStringLiteral("Línea %1: %2")).arg(m_errorLine).arg(error.message())
                               : LocalizeText(QStringLiteral("Línea %1, en «%2»: %3")).arg(m_errorLine).arg(token, error.message()));
        // findBlockByNumber counts from 0, so the 1-based line is reduced by one. std::max sends a
        // line of 0 to the first block.
        const QTextBlock block = m_editor->document()->findBlockByNumber(std::max(0, m_errorLine - 1));
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(block);
        mark.format.setBackground(QColor(255, 200, 200));
        // The cursor selects nothing. FullWidthSelection makes the background cover the whole
        // width of the block's line anyway.
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        m_editor->setExtraSelections({mark});
        // Moving the text cursor to the start of the block also scrolls the editor to the error.
        m_editor->setTextCursor(mark.cursor);
        return false;
    }
    m_errorLine = 0;
    m_message->setText(LocalizeText(QStringLiteral("El código es correcto.")));
    return true;
}
