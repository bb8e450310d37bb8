/*
 * Turns script source into a vector of tokens in one forward pass. run skips blanks and comments,
 * then picks a reader by the first character. Each reader consumes its characters through advance,
 * which keeps the line and column used for every token position and error. peek returns a null
 * character past the end, and none of the character tests accept it, so every scanning loop stops
 * at the end of the source. Errors throw a ScriptError at the position where the bad construct
 * began, and the token list always ends with one End token.
 */
#include "platform/script/Lexer.h"

#include <QHash>

namespace parvela::script {

namespace {
// Built once on first use. Keys are lower case and readWord lowers each word before the lookup, so
// "BEGIN", "Begin" and "begin" all give Tok::Begin.
const QHash<QString, Tok> &keywords()
{
    static const QHash<QString, Tok> table = {
        {QStringLiteral("and"), Tok::And}, {QStringLiteral("array"), Tok::Array},
        {QStringLiteral("begin"), Tok::Begin}, {QStringLiteral("break"), Tok::Break},
        {QStringLiteral("case"), Tok::Case}, {QStringLiteral("const"), Tok::Const},
        {QStringLiteral("continue"), Tok::Continue}, {QStringLiteral("div"), Tok::Div},
        {QStringLiteral("do"), Tok::Do}, {QStringLiteral("downto"), Tok::Downto},
        {QStringLiteral("else"), Tok::Else}, {QStringLiteral("end"), Tok::EndKw},
        {QStringLiteral("except"), Tok::Except}, {QStringLiteral("exit"), Tok::Exit},
        {QStringLiteral("finally"), Tok::Finally}, {QStringLiteral("for"), Tok::For},
        {QStringLiteral("function"), Tok::Function}, {QStringLiteral("if"), Tok::If},
        {QStringLiteral("in"), Tok::In}, {QStringLiteral("mod"), Tok::Mod},
        {QStringLiteral("nil"), Tok::Nil}, {QStringLiteral("not"), Tok::Not},
        {QStringLiteral("of"), Tok::Of}, {QStringLiteral("or"), Tok::Or},
        {QStringLiteral("procedure"), Tok::Procedure}, {QStringLiteral("program"), Tok::Program},
        {QStringLiteral("raise"), Tok::Raise}, {QStringLiteral("repeat"), Tok::Repeat},
        {QStringLiteral("shl"), Tok::Shl}, {QStringLiteral("shr"), Tok::Shr},
        {QStringLiteral("then"), Tok::Then}, {QStringLiteral("to"), Tok::To},
        {QStringLiteral("try"), Tok::Try}, {QStringLiteral("until"), Tok::Until},
        {QStringLiteral("uses"), Tok::Uses}, {QStringLiteral("var"), Tok::Var},
        {QStringLiteral("while"), Tok::While}, {QStringLiteral("with"), Tok::With},
        {QStringLiteral("xor"), Tok::Xor}, {QStringLiteral("out"), Tok::Out},
    };
    return table;
}

bool isIdentStart(QChar c)
{
    // QChar::isLetter accepts any Unicode letter, not only ASCII ones.
    return c == QLatin1Char('_') || c.isLetter();
}

bool isIdentPart(QChar c)
{
    return c == QLatin1Char('_') || c.isLetterOrNumber();
}

// Only ASCII digits and the letters a to f in either case count.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// An explicit ASCII range rather than QChar::isDigit, so other Unicode digits end a number instead
// of entering it.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

// The Lexer keeps only a reference to source. It lives only inside this call, and its tokens are
// moved out rather than copied.
std::vector<Token> Lexer::tokenize(const QString &source, bool expressionMode)
{
    Lexer lexer(source, expressionMode);
    lexer.run();
    return std::move(lexer.m_tokens);
}

QChar Lexer::peek(int ahead) const
{
    const int i = m_index + ahead;
    return i < m_src.size() ? m_src.at(i) : QChar();
}

// Does nothing at the end of the source, so callers may advance past a final character without
// checking. A newline moves to column 1 of the next line; every other character, a tab included,
// counts as one column.
void Lexer::advance()
{
    if (m_index >= m_src.size())
        return;
    if (m_src.at(m_index) == QLatin1Char('\n')) {
        ++m_line;
        m_col = 1;
    } else {
        ++m_col;
    }
    ++m_index;
}

void Lexer::fail(const char *message, SourcePos pos) const
{
    throw ScriptError(scriptMessage(message), pos);
}

void Lexer::push(Tok kind, SourcePos pos, QString text, Value literal)
{
    Token token;
    token.kind = kind;
    token.pos = pos;
    token.text = std::move(text);
    token.literal = std::move(literal);
    m_tokens.push_back(std::move(token));
}

void Lexer::run()
{
    for (;;) {
        skipBlanksAndComments();
        if (m_index >= m_src.size())
            break;
        const QChar c = peek();
        // A '$' starts a hexadecimal number only when a hex digit follows; a lone '$' falls
        // through to readSymbol, which rejects it.
        if (isIdentStart(c))
            readWord();
        else if (isDigit(c) || (c == QLatin1Char('$') && isHexDigit(peek(1))))
            readNumber();
        else if (c == QLatin1Char('\'') || c == QLatin1Char('#'))
            readString();
        else if (!(m_expressionMode && c == QLatin1Char('<') && readBracketed()))
            readSymbol();
    }
    // The End token carries the position just past the last character.
    push(Tok::End, {m_line, m_col});
}

void Lexer::skipBlanksAndComments()
{
    while (m_index < m_src.size()) {
        const QChar c = peek();
        // Kept so that an unterminated comment is reported where it opened, not at the end of the
        // source.
        const SourcePos start{m_line, m_col};
        if (c.isSpace()) {
            advance();
        } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
            while (m_index < m_src.size() && peek() != QLatin1Char('\n'))
                advance();
        } else if (c == QLatin1Char('{')) {
            while (m_index < m_src.size() && peek() != QLatin1Char('}'))
                advance();
            if (m_index >= m_src.size())
                fail("Comentario sin terminar", start);
            advance();
        } else if (c == QLatin1Char('(') && peek(1) == QLatin1Char('*')) {
            // Both characters of "(*" are skipped before looking for the close, so "(*)" does not
            // end itself.
            advance();
            advance();
            while (m_index < m_src.size() && !(peek() == QLatin1Char('*') && peek(1) == QLatin1Char(')')))
                advance();
            if (m_index >= m_src.size())
                fail("Comentario sin terminar", start);
            advance();
            advance();
        } else {
            break;
        }
    }
}

void Lexer::readWord()
{
    const SourcePos pos{m_line, m_col};
    const int start = m_index;
    while (m_index < m_src.size() && isIdentPart(peek()))
        advance();
    const QString word = m_src.mid(start, m_index - start);
    // The lookup uses lower case while the token text keeps the spelling of the source.
    const auto keyword = keywords().constFind(word.toLower());
    if (keyword != keywords().constEnd())
        push(*keyword, pos, word);
    else
        push(Tok::Identifier, pos, word);
}

void Lexer::readNumber()
{
    const SourcePos pos{m_line, m_col};
    const int start = m_index;
    // After '$' only hex digits are read. toLongLong then fails on a value too large for 64 bits,
    // and that is reported as an invalid number.
    if (peek() == QLatin1Char('$')) {
        advance();
        while (isHexDigit(peek()))
            advance();
        bool ok = false;
        const qint64 value = m_src.mid(start + 1, m_index - start - 1).toLongLong(&ok, 16);
        if (!ok)
            fail("Número no válido", pos);
        push(Tok::Number, pos, m_src.mid(start, m_index - start), Value(value));
        return;
    }
    bool isReal = false;
    while (isDigit(peek()))
        advance();
    // A dot starts a fraction only when a digit follows it. So in 1..5 the number ends at 1, and
    // '..' becomes DotDot.
    if (peek() == QLatin1Char('.') && isDigit(peek(1))) {
        isReal = true;
        advance();
        while (isDigit(peek()))
            advance();
    }
    // An exponent is taken only when digits follow, with an optional sign. 2e5 and 2E-3 are reals,
    // while in "2e" the number ends before the e, which then starts an identifier.
    if ((peek() == QLatin1Char('e') || peek() == QLatin1Char('E'))
        && (isDigit(peek(1)) || ((peek(1) == QLatin1Char('+') || peek(1) == QLatin1Char('-')) && isDigit(peek(2))))) {
        isReal = true;
        advance();
        // Skips the sign when there is one.
        if (!isDigit(peek()))
            advance();
        while (isDigit(peek()))
            advance();
    }
    const QString text = m_src.mid(start, m_index - start);
    bool ok = false;
    if (!isReal) {
        const qint64 value = text.toLongLong(&ok);
        if (ok) {
            push(Tok::Number, pos, text, Value(value));
            return;
        }
    }
    const double value = text.toDouble(&ok);
    if (!ok)
        fail("Número no válido", pos);
    push(Tok::Number, pos, text, Value(value));
}

// Reads a run of quoted parts and #codes, with no blanks between them, into one value:
// 'a'#13#10'b' gives a, CR, LF, b.
void Lexer::readString()
{
    const SourcePos pos{m_line, m_col};
    QString value;
    for (;;) {
        if (peek() == QLatin1Char('\'')) {
            advance();
            for (;;) {
                // A quoted part may not span lines.
                if (m_index >= m_src.size() || peek() == QLatin1Char('\n'))
                    fail("Cadena sin terminar", pos);
                if (peek() == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one quote and the part goes on; a single quote
                    // closes the part.
                    if (peek(1) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        advance();
                        advance();
                        continue;
                    }
                    advance();
                    break;
                }
                value += peek();
                advance();
            }
        } else if (peek() == QLatin1Char('#')) {
            const SourcePos codePos{m_line, m_col};
            advance();
            const int start = m_index;
            bool hex = false;
            // "#$" reads hex digits and "#" reads decimal ones. With no digits after it toUInt
            // fails, so a bare # is an invalid code.
            if (peek() == QLatin1Char('$')) {
                hex = true;
                advance();
                while (isHexDigit(peek()))
                    advance();
            } else {
                while (isDigit(peek()))
                    advance();
            }
            const QString digits = m_src.mid(start + (hex ? 1 : 0), m_index - start - (hex ? 1 : 0));
            bool ok = false;
            const uint code = digits.toUInt(&ok, hex ? 16 : 10);
            // Codes above 0xFFFF are rejected because each code must fit in one UTF-16 unit.
            if (!ok || code > 0xFFFF)
                fail("Código de carácter no válido", codePos);
            value += QChar(char16_t(code));
        } else {
            break;
        }
    }
    // String tokens carry their value only in literal; text stays empty.
    push(Tok::String, pos, QString(), Value(value));
}

// "<ds."Field">" or "<Name>" of a report text; anything else is left to the operators.
bool Lexer::readBracketed()
{
    // Scans ahead with its own index i and the bounds-checked at, leaving the lexer untouched
    // until the whole form is known. The name may contain '#' as well as identifier characters.
    int i = m_index + 1;
    auto at = [&](int k) { return k < m_src.size() ? m_src.at(k) : QChar(); };
    if (!isIdentStart(at(i)))
        return false;
    const int nameStart = i;
    while (isIdentPart(at(i)) || at(i) == QLatin1Char('#'))
        ++i;
    const QString name = m_src.mid(nameStart, i - nameStart);
    QString field;
    bool isField = false;
    // A field is a double-quoted text after a dot: <Orders."Total"> gives text Orders and extra
    // Total. A field that reaches a newline or the end is not a bracketed form.
    if (at(i) == QLatin1Char('.') && at(i + 1) == QLatin1Char('"')) {
        const int fieldStart = i + 2;
        int j = fieldStart;
        while (j < m_src.size() && at(j) != QLatin1Char('"') && at(j) != QLatin1Char('\n'))
            ++j;
        if (at(j) != QLatin1Char('"'))
            return false;
        field = m_src.mid(fieldStart, j - fieldStart);
        isField = true;
        i = j + 1;
    }
    // Either form must be closed by '>' right after the name or after the field's closing quote.
    if (at(i) != QLatin1Char('>'))
        return false;
    const SourcePos pos{m_line, m_col};
    // Consumes through the closing '>' with advance, so line and column stay in step.
    while (m_index <= i)
        advance();
    Token token;
    token.kind = isField ? Tok::DataField : Tok::ReportVariable;
    token.pos = pos;
    token.text = name;
    token.extra = field;
    m_tokens.push_back(std::move(token));
    return true;
}

void Lexer::readSymbol()
{
    const SourcePos pos{m_line, m_col};
    const QChar c = peek();
    const QChar n = peek(1);
    // In both helpers the token position is that of the first character.
    auto two = [&](Tok kind) {
        advance();
        advance();
        push(kind, pos);
    };
    auto one = [&](Tok kind) {
        advance();
        push(kind, pos);
    };
    switch (c.unicode()) {
    // Two-character operators are chosen by the next character: ':=' gives Assign and a lone ':'
    // gives Colon.
    case ':': n == QLatin1Char('=') ? two(Tok::Assign) : one(Tok::Colon); break;
    case '+': one(Tok::Plus); break;
    case '-': one(Tok::Minus); break;
    case '*': one(Tok::Star); break;
    case '/': one(Tok::Slash); break;
    case '=': one(Tok::Equal); break;
    case '<':
        if (n == QLatin1Char('>'))
            two(Tok::NotEqual);
        else if (n == QLatin1Char('='))
            two(Tok::LessEqual);
        else
            one(Tok::Less);
        break;
    case '>': n == QLatin1Char('=') ? two(Tok::GreaterEqual) : one(Tok::Greater); break;
    case '(': one(Tok::LParen); break;
    case ')': one(Tok::RParen); break;
    case '[': one(Tok::LBracket); break;
    case ']': one(Tok::RBracket); break;
    case ',': one(Tok::Comma); break;
    case ';': one(Tok::Semicolon); break;
    case '.': n == QLatin1Char('.') ? two(Tok::DotDot) : one(Tok::Dot); break;
    // Any other character, such as a lone '$' or '}', is an error.
    default:
        fail("Carácter no válido", pos);
    }
}

} // namespace parvela::script
