#pragma once

#include "platform/script/ScriptError.h"
#include "platform/script/ScriptValue.h"

#include <QString>
#include <vector>

namespace parvela::script {

enum class Tok {
    End, Identifier, Number, String,
    // symbols
    Assign, Plus, Minus, Star, Slash, Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
    LParen, RParen, LBracket, RBracket, Comma, Semicolon, Colon, Dot, DotDot,
    // keywords
    And, Array, Begin, Break, Case, Const, Continue, Div, Do, Downto, Else, EndKw, Except, Exit,
    Finally, For, Function, If, In, Mod, Nil, Not, Of, Or, Procedure, Program, Raise, Repeat, Shl,
    Shr, Then, To, Try, Until, Uses, Var, While, With, Xor, Out,
    // expression mode only: <ds."Field"> and <Name>
    DataField, ReportVariable,
};

struct Token {
    Tok kind = Tok::End;
    SourcePos pos;
    QString text;   // identifiers as written; the data set of a DataField; a ReportVariable's name
    QString extra;  // the field of a DataField
    Value literal;  // numbers and strings
};

// Splits a script into tokens. Keywords and identifiers are case-insensitive; comments are //, {}
// and (* *); strings are quoted with ' ('' is a quote) and may be joined with #13, #$0A codes.
// In expression mode "<ds."Field">" and "<Name>" are single tokens, as report texts write them.
class Lexer {
public:
    static std::vector<Token> tokenize(const QString &source, bool expressionMode = false);

private:
    Lexer(const QString &source, bool expressionMode) : m_src(source), m_expressionMode(expressionMode) {}
    void run();
    QChar peek(int ahead = 0) const;
    void advance();
    void skipBlanksAndComments();
    void readNumber();
    void readString();
    void readWord();
    bool readBracketed();
    void readSymbol();
    [[noreturn]] void fail(const char *message, SourcePos pos) const;
    void push(Tok kind, SourcePos pos, QString text = {}, Value literal = {});

    const QString &m_src;
    bool m_expressionMode;
    int m_index = 0;
    int m_line = 1;
    int m_col = 1;
    std::vector<Token> m_tokens;
};

} // namespace parvela::script
