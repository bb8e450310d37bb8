/*
 * Reads and writes just enough PDF object syntax, keeping every value as its source text. All
 * scanning goes through valueEnd and nestedValueEnd, which look at the first byte and hand off to
 * containerEnd, literalStringEnd, referenceEnd or tokenEnd; each returns the index just after what
 * it consumed, or -1. parseDictionary and parseArray alternate skipSpace and valueEnd and cut out
 * the text in between. The writers build text by plain concatenation. No state is shared: every
 * position is an index into the QByteArray passed in.
 */
#include "platform/pdf/PdfSyntax.h"

#include <string_view>

namespace parvela::pdf {

namespace {

// NUL counts as white space here, so zero bytes are skipped like spaces.
bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// '%' is a delimiter, so a comment written right after a token ends that token.
bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

// The index after a run of regular characters (a name's body, a number, a keyword).
qsizetype tokenEnd(const QByteArray &text, qsizetype i)
{
    // Returns i itself when the byte at i is white space or a delimiter; callers treat that as an
    // empty token.
    while (i < text.size() && !isWhite(text[i]) && !isDelimiter(text[i]))
        ++i;
    return i;
}

// Accepts only unsigned decimal digits: an empty token, a sign or a point gives false, so "-1" or
// "1.5" never begins a reference.
bool isDigits(const QByteArray &token)
{
    if (token.isEmpty())
        return false;
    for (char c : token) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// i must be at the opening "(", which raises depth to 1. A backslash skips the next byte, so "\)"
// does not close the string. For "(a(b)c)" the depth runs 1, 2, 1, 0 and the result is 7. Returns
// -1 when the text ends first.
qsizetype literalStringEnd(const QByteArray &text, qsizetype i)
{
    int depth = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            ++i;
        else if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return i + 1;
    }
    return -1;
}

// Declared here because containerEnd and nestedValueEnd call each other.
qsizetype nestedValueEnd(const QByteArray &text, qsizetype i, int depth);

// Values inside "<< >>" or "[ ]" up to the closing text.
qsizetype containerEnd(const QByteArray &text, qsizetype i, const QByteArray &close, int depth)
{
    while (true) {
        i = skipSpace(text, i);
        if (i >= text.size())
            return -1;
        // The closing text is checked before any value is parsed, so ">>" or "]" is never read as
        // an element.
        if (text.mid(i, close.size()) == close)
            return i + close.size();
        // Each element is parsed one level deeper, which is how MaxDepth bounds nested
        // "[[[...]]]".
        i = nestedValueEnd(text, i, depth + 1);
        if (i < 0)
            return -1;
    }
}

// After the integer token ending at i: the end of "g R" when the two follow, else i.
qsizetype referenceEnd(const QByteArray &text, qsizetype i)
{
    // For "12 0 R /X" with i just after "12", the generation "0" and then "R" follow, so the
    // result is the index after "R". For "12 /X" no digits follow and i comes back unchanged, so
    // the value is the integer alone.
    const qsizetype genStart = skipSpace(text, i);
    const qsizetype genEnd = tokenEnd(text, genStart);
    if (!isDigits(text.mid(genStart, genEnd - genStart)))
        return i;
    const qsizetype rStart = skipSpace(text, genEnd);
    const qsizetype rEnd = tokenEnd(text, rStart);
    // Only a token that is exactly "R" counts, so "12 0 Rx" stays the integer 12.
    return text.mid(rStart, rEnd - rStart) == "R" ? rEnd : i;
}

// Nesting deeper than this is refused rather than followed down the stack.
constexpr int MaxDepth = 256;

qsizetype nestedValueEnd(const QByteArray &text, qsizetype i, int depth)
{
    // A negative i left by a failed earlier step gives -1 again, so chained calls need no separate
    // checks.
    if (i < 0 || i >= text.size() || depth > MaxDepth)
        return -1;
    const char c = text[i];
    // "<<" must be tested before "<" because both start with the same byte.
    if (c == '<' && i + 1 < text.size() && text[i + 1] == '<')
        return containerEnd(text, i + 2, ">>", depth);
    if (c == '<') {
        // A hex string cannot nest, so the first ">" ends it.
        const qsizetype close = findForward(text, ">", i);
        return close < 0 ? -1 : close + 1;
    }
    if (c == '[')
        return containerEnd(text, i + 1, "]", depth);
    if (c == '(')
        return literalStringEnd(text, i);
    // A name ends at the next delimiter, so "/Type/Page" gives "/Type" alone.
    if (c == '/')
        return tokenEnd(text, i + 1);
    const qsizetype end = tokenEnd(text, i);
    // A byte no case above takes, such as ")" or "]", gives an empty token and is reported as -1.
    if (end == i)
        return -1;
    return isDigits(text.mid(i, end - i)) ? referenceEnd(text, end) : end;
}

} // namespace

QByteArray ObjectRef::text() const
{
    return QByteArray::number(number) + ' ' + QByteArray::number(generation) + " R";
}

qsizetype findForward(const QByteArray &text, const char *needle, qsizetype from)
{
    // The view covers exactly size() bytes, so the search never reads past the end of fromRawData
    // bytes over a mapped file.
    const std::string_view view(text.constData(), size_t(text.size()));
    const size_t at = from < 0 ? std::string_view::npos : view.find(needle, size_t(from));
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

qsizetype findBackward(const QByteArray &text, const char *needle)
{
    const size_t at = std::string_view(text.constData(), size_t(text.size())).rfind(needle);
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

qsizetype skipSpace(const QByteArray &text, qsizetype i)
{
    // An out-of-range i comes back unchanged, so -1 still means failure to the caller.
    while (i >= 0 && i < text.size()) {
        if (isWhite(text[i])) {
            ++i;
        } else if (text[i] == '%') {
            // Only the comment's text is skipped here; the line break after it is skipped as white
            // space on the next pass.
            while (i < text.size() && text[i] != '\n' && text[i] != '\r')
                ++i;
        } else {
            break;
        }
    }
    return i;
}

qsizetype valueEnd(const QByteArray &text, qsizetype i)
{
    return nestedValueEnd(text, i, 0);
}

std::optional<Dictionary> parseDictionary(const QByteArray &text)
{
    qsizetype i = skipSpace(text, 0);
    if (text.mid(i, 2) != "<<")
        return std::nullopt;
    i += 2;
    Dictionary dictionary;
    while (true) {
        i = skipSpace(text, i);
        if (i >= text.size())
            return std::nullopt;
        if (text.mid(i, 2) == ">>")
            return dictionary;
        if (text[i] != '/')
            return std::nullopt;
        // The key is scanned as a name, so in "/Type/Page" the value starts right at keyEnd.
        const qsizetype keyEnd = valueEnd(text, i);
        const qsizetype valueStart = skipSpace(text, keyEnd);
        const qsizetype end = valueEnd(text, valueStart);
        if (end < 0)
            return std::nullopt;
        // Keys lose their "/" and values keep their text. A repeated key is appended again, and
        // dictValue later returns the first copy.
        dictionary.append({text.mid(i + 1, keyEnd - i - 1), text.mid(valueStart, end - valueStart)});
        i = end;
    }
}

// Entries are written in list order on one line, so {Size: "5"} becomes "<< /Size 5 >>". Values
// are written as stored and must already be valid PDF text.
QByteArray writeDictionary(const Dictionary &dictionary)
{
    QByteArray out = "<<";
    for (const DictEntry &entry : dictionary)
        out += " /" + entry.key + ' ' + entry.value;
    return out + " >>";
}

QByteArray dictValue(const Dictionary &dictionary, const QByteArray &key)
{
    for (const DictEntry &entry : dictionary) {
        if (entry.key == key)
            return entry.value;
    }
    return {};
}

// The first entry with the key is changed in place, so order is kept; a new key goes to the end.
void setDictValue(Dictionary &dictionary, const QByteArray &key, const QByteArray &value)
{
    for (DictEntry &entry : dictionary) {
        if (entry.key == key) {
            entry.value = value;
            return;
        }
    }
    dictionary.append({key, value});
}

std::optional<ObjectRef> parseRef(const QByteArray &value)
{
    // simplified() collapses line breaks and repeated spaces, so "12\n 0  R" still splits into
    // three parts. Any other shape, including trailing text, gives nothing.
    const QList<QByteArray> parts = value.simplified().split(' ');
    if (parts.size() != 3 || parts[2] != "R" || !isDigits(parts[0]) || !isDigits(parts[1]))
        return std::nullopt;
    return ObjectRef{parts[0].toInt(), parts[1].toInt()};
}

std::optional<qint64> parseInteger(const QByteArray &value)
{
    bool ok = false;
    // A leading sign is accepted; empty text, other text or "1.5" sets ok to false.
    const qint64 number = value.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<QList<QByteArray>> parseArray(const QByteArray &value)
{
    qsizetype i = skipSpace(value, 0);
    if (i >= value.size() || value[i] != '[')
        return std::nullopt;
    QList<QByteArray> elements;
    ++i;
    while (true) {
        i = skipSpace(value, i);
        if (i >= value.size())
            return std::nullopt;
        if (value[i] == ']')
            return elements;
        const qsizetype end = valueEnd(value, i);
        if (end < 0)
            return std::nullopt;
        // Each element keeps its source text, so "[1 0 R /X]" gives "1 0 R" and "/X".
        elements.append(value.mid(i, end - i));
        i = end;
    }
}

QByteArray appendToArray(const QByteArray &array, const QByteArray &element)
{
    // The array must end in "]" once trimmed, as values that passed parseArray do. For example,
    // "[1 0 R]" plus "5 0 R" gives "[1 0 R 5 0 R]".
    QByteArray out = array.trimmed();
    out.chop(1);   // the closing "]"
    return out + ' ' + element + ']';
}

QByteArray textString(const QString &text)
{
    bool plain = true;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            plain = false;
    }
    if (plain) {
        QByteArray out = "(";
        for (char c : text.toLatin1()) {
            // In a literal string only the backslash and the parentheses need escaping.
            if (c == '\\' || c == '(' || c == ')')
                out += '\\';
            out += c;
        }
        return out + ')';
    }
    // Other text is written as the FE FF byte order mark followed by each UTF-16 unit big-endian,
    // all hex-encoded, so "é" becomes "<FEFF00E9>".
    QByteArray utf16 = "\xfe\xff";
    for (QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xff);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

} // namespace parvela::pdf
