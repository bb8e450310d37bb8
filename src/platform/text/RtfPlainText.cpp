/*
 * Extracts readable text from RTF with a single forward pass over the bytes. Reader keeps a stack
 * of Group states. An opening brace pushes a copy of the current state and a closing brace pops
 * it. A skip flag set in a group therefore silences everything inside it and ends with it. Control
 * words and symbols either change the top state or emit characters through put. put applies both
 * the Unicode fallback skip and the group skip before anything reaches the output. Input without
 * the RTF signature bypasses the reader entirely.
 */
#include "platform/text/RtfPlainText.h"

#include <QSet>
#include <vector>

namespace parvela::text {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
const char16_t Windows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up map to the code point of the same value; only the 32 bytes in
// between go through the table.
QChar fromCodePage(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? QChar(Windows1252High[byte - 0x80]) : QChar(byte);
}

// Destinations whose contents are not text of the document.
const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> names = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr",
        "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable",
        "rsidtbl", "generator", "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl",
        "filetbl", "revtbl", "pgdsctbl", "mmathPr", "fldinst", "bkmkstart", "bkmkend"};
    return names;
}

// A group's state as inherited by its nested groups; changes made inside a group end when it
// closes.
struct Group {
    bool skip = false;
    int unicodeSkip = 1;   // characters that stand in for a \uN character
};

class Reader {
public:
    explicit Reader(const QByteArray &document) : m_in(document) {}

    QString read()
    {
        // The base group is never popped, so a stray closing brace cannot empty the stack and
        // back() stays valid.
        m_groups.push_back({});
        while (m_at < m_in.size()) {
            const char c = m_in[m_at++];
            if (c == '{') {
                m_groups.push_back(m_groups.back());
            } else if (c == '}') {
                if (m_groups.size() > 1)
                    m_groups.pop_back();
            } else if (c == '\\') {
                control();
            } else if (c != '\r' && c != '\n') {
                // Any other byte, bare CR and LF aside, is taken as a Latin-1 character; only \'hh
                // escapes go through the code page.
                put(QChar(uchar(c)));
            }
        }
        return m_out;
    }

private:
    void put(QChar c)
    {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (!m_groups.back().skip)
            m_out += c;
    }

    void control()
    {
        if (m_at >= m_in.size())
            return;
        const char c = m_in[m_at];
        if (!isLetter(c)) {
            ++m_at;
            symbol(c);
            return;
        }
        QByteArray word;
        while (m_at < m_in.size() && isLetter(m_in[m_at]))
            word += m_in[m_at++];
        bool hasParameter = false;
        int parameter = 0;
        bool negative = false;
        if (m_at < m_in.size() && m_in[m_at] == '-') {
            negative = true;
            ++m_at;
        }
        while (m_at < m_in.size() && m_in[m_at] >= '0' && m_in[m_at] <= '9') {
            hasParameter = true;
            parameter = parameter * 10 + (m_in[m_at++] - '0');
            // Capping the value at 1000000 keeps a long digit run from overflowing an int.
            if (parameter > 1000000)
                parameter = 1000000;
        }
        if (negative)
            parameter = -parameter;
        // One space after a control word is its delimiter, not text.
        if (m_at < m_in.size() && m_in[m_at] == ' ')
            ++m_at;
        controlWord(word, hasParameter, parameter);
    }

    void symbol(char c)
    {
        switch (c) {
        case '\\': case '{': case '}': put(QChar(uchar(c))); break;
        case '~': put(QChar(0x00A0)); break;
        case '_': put(QChar(0x2011)); break;
        // \* marks the enclosing group as an ignorable destination, so its whole content is
        // dropped.
        case '*': m_groups.back().skip = true; break;
        case '\r': case '\n': put(QLatin1Char('\n')); break;
        case '\'': {
            const QByteArray hex = m_in.mid(m_at, 2);
            // The position moves two bytes on even when they are not hex digits, so a broken
            // escape consumes them without output.
            m_at += 2;
            bool ok = false;
            const int byte = hex.toInt(&ok, 16);
            if (ok && hex.size() == 2)
                put(fromCodePage(uchar(byte)));
            break;
        }
        default: break;   // optional hyphen and the like
        }
    }

    void controlWord(const QByteArray &word, bool hasParameter, int parameter)
    {
        // Destination names switch off the current group and never emit text, whatever parameter
        // they carry.
        if (skippedDestinations().contains(word)) {
            m_groups.back().skip = true;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
            put(QLatin1Char('\n'));
        } else if (word == "tab" || word == "cell") {
            put(QLatin1Char('\t'));
        } else if (word == "uc" && hasParameter) {
            m_groups.back().unicodeSkip = qMax(parameter, 0);
        } else if (word == "u" && hasParameter) {
            put(QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter)));
            m_pendingSkip = m_groups.back().unicodeSkip;
        } else if (word == "emdash") {
            put(QChar(0x2014));
        } else if (word == "endash") {
            put(QChar(0x2013));
        } else if (word == "bullet") {
            put(QChar(0x2022));
        } else if (word == "lquote" || word == "rquote") {
            put(QChar(word == "lquote" ? 0x2018 : 0x2019));
        } else if (word == "ldblquote" || word == "rdblquote") {
            put(QChar(word == "ldblquote" ? 0x201C : 0x201D));
        }
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    const QByteArray &m_in;
    qsizetype m_at = 0;
    std::vector<Group> m_groups;
    int m_pendingSkip = 0;
    QString m_out;
};

} // namespace

QString plainTextFromRtf(const QByteArray &document)
{
    // Blanks before the signature are allowed.
    if (!document.trimmed().startsWith("{\\rtf"))
        return QString::fromUtf8(document);
    return Reader(document).read();
}

} // namespace parvela::text
