/*
 * Breaks an RTF byte stream into tokens on demand. Each next() skips stray line breaks, then
 * returns a brace, a run of plain text, or hands a backslash to readControl, which decodes control
 * words with optional signed parameters, control symbols, \'hh bytes and \bin payloads. Tokens
 * hold views into the input, so it must outlive them; m_pos is the only state and moves past
 * whatever was returned.
 */
#include "platform/rtf/RtfTokenizer.h"

#include <algorithm>

namespace parvela::rtf {

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Control words longer than this are not RTF; parameters are kept to what fits an int.
constexpr qsizetype MaxWordLength = 32;
constexpr int MaxParameterDigits = 10;

} // namespace

RtfToken RtfTokenizer::next()
{
    const qsizetype size = m_input.size();
    // Line breaks between tokens are dropped before the offset is taken, so offset points at the
    // first byte that matters.
    while (m_pos < size && (m_input[m_pos] == '\r' || m_input[m_pos] == '\n'))
        ++m_pos;
    RtfToken token;
    token.offset = m_pos;
    // At the end the default End token is returned with offset equal to the input size, and every
    // later call returns it again.
    if (m_pos >= size)
        return token;
    const char c = m_input[m_pos];
    if (c == '{') {
        ++m_pos;
        token.kind = RtfToken::GroupOpen;
        return token;
    }
    if (c == '}') {
        ++m_pos;
        token.kind = RtfToken::GroupClose;
        return token;
    }
    if (c == '\\')
        return readControl(m_pos);
    const qsizetype start = m_pos;
    while (m_pos < size) {
        const char t = m_input[m_pos];
        if (t == '{' || t == '}' || t == '\\' || t == '\r' || t == '\n')
            break;
        ++m_pos;
    }
    token.kind = RtfToken::Text;
    token.word = m_input.sliced(start, m_pos - start);
    return token;
}

RtfToken RtfTokenizer::readControl(qsizetype start)
{
    const qsizetype size = m_input.size();
    RtfToken token;
    token.offset = start;
    m_pos = start + 1;
    // A backslash as the very last byte yields End rather than a control symbol.
    if (m_pos >= size) {
        token.kind = RtfToken::End;
        return token;
    }
    const char c = m_input[m_pos];
    if (!isLetter(c)) {
        ++m_pos;
        if (c == '\'') {
            const int high = m_pos < size ? hexValue(m_input[m_pos]) : -1;
            const int low = m_pos + 1 < size ? hexValue(m_input[m_pos + 1]) : -1;
            if (high < 0 || low < 0) {
                // A broken escape stands for nothing; the characters after it are read as usual.
                token.kind = RtfToken::ControlSymbol;
                token.symbol = '\'';
                return token;
            }
            m_pos += 2;
            token.kind = RtfToken::HexByte;
            token.value = high * 16 + low;
            return token;
        }
        token.kind = RtfToken::ControlSymbol;
        // A backslash before CR or LF becomes the symbol '\n'; for CRLF the LF left behind is
        // skipped by the next call.
        token.symbol = (c == '\r' || c == '\n') ? '\n' : c;
        return token;
    }
    const qsizetype nameStart = m_pos;
    // Names stop after 32 letters, and any further letters are read by the next call as a Text
    // token.
    while (m_pos < size && isLetter(m_input[m_pos]) && m_pos - nameStart < MaxWordLength)
        ++m_pos;
    token.kind = RtfToken::ControlWord;
    token.word = m_input.sliced(nameStart, m_pos - nameStart);
    bool negative = false;
    // A minus counts only when a digit follows it, so in "\li-x" the '-' stays text.
    if (m_pos + 1 < size && m_input[m_pos] == '-' && isDigit(m_input[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < size && isDigit(m_input[m_pos])) {
        long long value = 0;
        int digits = 0;
        while (m_pos < size && isDigit(m_input[m_pos])) {
            // Every digit is consumed but only the first ten enter the value, which is then
            // clamped; "\fs99999999999" gives 2147483647.
            if (digits < MaxParameterDigits)
                value = value * 10 + (m_input[m_pos] - '0');
            ++digits;
            ++m_pos;
        }
        value = std::clamp<long long>(negative ? -value : value, -2147483647LL, 2147483647LL);
        token.hasParameter = true;
        token.parameter = int(value);
    }
    // A single space is the control word's delimiter and is swallowed; a second space stays text.
    if (m_pos < size && m_input[m_pos] == ' ')
        ++m_pos;
    if (token.word == "bin" && token.hasParameter) {
        // The payload is capped at the bytes left, and a negative count takes none; "\bin3 abcd"
        // gives Binary "abc" and leaves "d".
        const qsizetype count = std::clamp<qsizetype>(token.parameter, 0, size - m_pos);
        token.kind = RtfToken::Binary;
        token.word = m_input.sliced(m_pos, count);
        m_pos += count;
    }
    return token;
}

} // namespace parvela::rtf
