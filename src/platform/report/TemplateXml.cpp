/*
 * Reads template XML from raw bytes into a TemplateNode tree and writes a tree back as indented
 * UTF-8. readTemplate first unpacks a gzip stream when the bytes start with its signature. A
 * Reader then walks the bytes once with a single position: the prolog, one root element parsed
 * recursively through element and content, then only space or markup after it. Names, attribute
 * values and text runs are decoded one by one, so a single file may mix UTF-8 and Windows-1252.
 * Any parse error throws ReportError naming the file and the line reached. writeTemplate escapes
 * text and attributes and writes comment nodes back as comments.
 */
#include "platform/report/TemplateXml.h"

#include "platform/text/Translate.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <zlib.h>

namespace parvela::report {

ReportError::ReportError(const QString &message) : ShownFailure(message)
{
}

namespace {

// Files larger than this once unpacked are refused rather than read.
constexpr qsizetype maxTemplateSize = 256 * 1024 * 1024;
// One attribute or one element's text larger than this is refused: read into texts it would take
// several times its size (a picture kept in an attribute stays well below it).
constexpr qsizetype maxValueSize = 16 * 1024 * 1024;

QByteArray gunzip(const QByteArray &packed, const QString &fileName)
{
    z_stream stream{};
    // Adding 16 to the window bits tells zlib to expect a gzip header and trailer rather than a
    // raw zlib stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw ReportError(text::translate(QStringLiteral("No se puede descomprimir el informe %1.")).arg(fileName));
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    char buffer[65536];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        // Any zlib error leaves the status short of Z_STREAM_END, so the throw below reports the
        // file as damaged.
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // Stops past the size cap, or when all input is used and the buffer was not filled yet no
        // end was seen, which is a stream cut short. In both cases the status is normally still
        // Z_OK, so the file is refused as damaged.
        if (out.size() > maxTemplateSize || (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0))
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw ReportError(text::translate(QStringLiteral("El informe %1 está comprimido y dañado.")).arg(fileName));
    return out;
}

QString decodeText(const QByteArray &bytes)
{
    // Stateless, so nothing carries over from an earlier call. hasError reports any byte sequence
    // that is not UTF-8, and the whole piece is then read as Windows-1252, or as Latin-1 when the
    // system has no such converter.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

// A small XML reader over the raw bytes: elements, attributes, text, comments, processing
// instructions and entities; no DTDs.
class Reader {
public:
    // Holds a reference to the bytes, so they must outlive the Reader; readTemplate uses it only
    // within the one call.
    Reader(const QByteArray &bytes, const QString &fileName) : m_data(bytes), m_file(fileName) {}

    TemplateNode document()
    {
        skipProlog();
        if (!at('<'))
            fail("no hay elemento raíz");
        TemplateNode root = element(0);
        skipMisc();
        // Anything other than space, comments or processing instructions after the root fails.
        if (m_pos < m_data.size())
            fail("hay texto después del elemento raíz");
        return root;
    }

private:
    // what is Spanish, translated here; %1 in it takes detail.
    [[noreturn]] void fail(const char *spanish, const QString &detail = QString()) const
    {
        // The message is translated before the detail goes in, and the detail only fills a %1 that
        // the translation still holds. The line is the count of newlines before the position, plus
        // one.
        QString what = text::translate(QString::fromUtf8(spanish));
        if (what.contains(QLatin1String("%1")))
            what = what.arg(detail);
        // The position is clamped to the data's size before the newlines are counted.
        const int line = int(std::count(m_data.constBegin(), m_data.constBegin() + std::min(m_pos, m_data.size()), '\n')) + 1;
        throw ReportError(text::translate(QStringLiteral("El informe %1 no es válido: %2 (línea %3)."))
                              .arg(m_file, what)
                              .arg(line));
    }
    void refuseLarge(qsizetype size, const QString &what) const
    {
        // The check runs before the value is copied, so an oversized value is never copied or
        // decoded.
        if (size <= maxValueSize)
            return;
        throw ReportError(text::translate(QStringLiteral("Por seguridad, el informe %1 no se abre: «%2» ocupa más de %3 MB."))
                              .arg(m_file, what)
                              .arg(maxValueSize / (1024 * 1024)));
    }
    bool at(char c) const { return m_pos < m_data.size() && m_data.at(m_pos) == c; }
    // Near the end, mid returns fewer bytes than s has, so the comparison is false rather than
    // reading past the data.
    bool startsWith(const char *s) const { return m_data.mid(m_pos, qsizetype(strlen(s))) == s; }
    void skipSpace()
    {
        while (m_pos < m_data.size() && std::isspace(static_cast<unsigned char>(m_data.at(m_pos))))
            ++m_pos;
    }
    void skipPast(const char *end)
    {
        // When the end marker is missing, the position moves to the end of the data, so the
        // reported line is the file's last.
        const qsizetype found = m_data.indexOf(end, m_pos);
        if (found < 0) {
            m_pos = m_data.size();
            fail("el archivo termina antes de tiempo");
        }
        m_pos = found + qsizetype(strlen(end));
    }
    // Comments, processing instructions, the declaration and a doctype.
    bool skipMarkup()
    {
        // "<!--" is tested before "<!" so that a '>' inside a comment does not end it early; "<!"
        // alone skips a doctype up to its first '>'.
        if (startsWith("<?")) {
            skipPast("?>");
        } else if (startsWith("<!--")) {
            skipPast("-->");
        } else if (startsWith("<!")) {
            skipPast(">");
        } else {
            return false;
        }
        return true;
    }
    void skipProlog()
    {
        // The UTF-8 byte order mark.
        if (startsWith("\xEF\xBB\xBF"))
            m_pos += 3;
        skipMisc();
    }
    void skipMisc()
    {
        for (;;) {
            skipSpace();
            if (!skipMarkup())
                return;
        }
    }
    static bool isNameChar(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        // Every byte from 0x80 up counts, so a name with UTF-8 or Windows-1252 letters reaches
        // decodeText whole.
        return std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == ':' || u >= 0x80;
    }
    QString name()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && isNameChar(m_data.at(m_pos)))
            ++m_pos;
        if (m_pos == start)
            fail(m_pos >= m_data.size() ? "el archivo termina antes de tiempo" : "se esperaba un nombre");
        return decodeText(m_data.mid(start, m_pos - start));
    }
    QString unescape(const QByteArray &raw)
    {
        // Decoding comes before entity replacement, so a reference's result is never decoded
        // again; text without '&' is returned as decoded.
        const QString text = decodeText(raw);
        if (!text.contains(QLatin1Char('&')))
            return text;
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&')) {
                out += text.at(i);
                continue;
            }
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
            // The ';' must lie within 12 characters of the '&', so a lone '&' in text fails here
            // instead of swallowing what follows.
            if (semi < 0 || semi - i > 12)
                fail("referencia de carácter sin terminar");
            const QString entity = text.mid(i + 1, semi - i - 1);
            i = semi;
            if (entity == QLatin1String("amp")) out += QLatin1Char('&');
            else if (entity == QLatin1String("lt")) out += QLatin1Char('<');
            else if (entity == QLatin1String("gt")) out += QLatin1Char('>');
            else if (entity == QLatin1String("quot")) out += QLatin1Char('"');
            else if (entity == QLatin1String("apos")) out += QLatin1Char('\'');
            else if (entity.startsWith(QLatin1Char('#'))) {
                bool ok = false;
                const uint code = entity.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? entity.mid(2).toUInt(&ok, 16)
                                                                                                : entity.mid(1).toUInt(&ok, 10);
                // Zero, values beyond the last Unicode code point and surrogates cannot stand for
                // one character; "&#233;" and "&#xE9;" both give é.
                if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    fail("referencia de carácter no válida");
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
            } else {
                fail("entidad desconocida &%1;", entity);
            }
        }
        return out;
    }
    TemplateNode element(int depth)
    {
        // Bounds the recursion of element and content, so deep nesting fails instead of
        // overflowing the stack.
        if (depth > 200)
            fail("demasiados elementos anidados");
        ++m_pos; // '<'
        TemplateNode node;
        node.name = name();
        for (;;) {
            skipSpace();
            if (m_pos >= m_data.size())
                fail("el archivo termina antes de tiempo");
            // An empty-element tag ends the node here, without reading any content.
            if (startsWith("/>")) {
                m_pos += 2;
                return node;
            }
            if (at('>')) {
                ++m_pos;
                break;
            }
            const QString attribute = name();
            skipSpace();
            if (!at('='))
                fail("falta «=» tras el atributo %1", attribute);
            ++m_pos;
            skipSpace();
            if (!at('"') && !at('\''))
                fail("falta la comilla del atributo %1", attribute);
            const char quote = m_data.at(m_pos++);
            // The value runs to the next quote of the same kind, so the other kind may appear
            // inside it.
            const qsizetype end = m_data.indexOf(quote, m_pos);
            if (end < 0) {
                m_pos = m_data.size();
                fail("el archivo termina antes de tiempo");
            }
            refuseLarge(end - m_pos, attribute);
            const QByteArray raw = m_data.mid(m_pos, end - m_pos);
            // A raw '<' is not allowed in an attribute value; it is refused rather than kept.
            if (raw.contains('<'))
                fail("«<» dentro del atributo %1", attribute);
            node.attributes.append({attribute, unescape(raw)});
            m_pos = end + 1;
        }
        content(node, depth);
        return node;
    }
    void content(TemplateNode &node, int depth)
    {
        for (;;) {
            const qsizetype start = m_pos;
            while (m_pos < m_data.size() && m_data.at(m_pos) != '<')
                ++m_pos;
            // The text already gathered counts toward the limit, so text split around children
            // cannot add up past it.
            refuseLarge(m_pos - start + qsizetype(node.text.size()), node.name);
            if (m_pos > start)
                node.text += unescape(m_data.mid(start, m_pos - start));
            if (m_pos >= m_data.size())
                fail("el archivo termina antes de cerrar %1", node.name);
            if (startsWith("<![CDATA[")) {
                // 9 skips "<![CDATA[" and the 3 taken off the end drop "]]>"; the section joins
                // the text as it stands, without entity replacement.
                const qsizetype from = m_pos + 9;
                skipPast("]]>");
                node.text += decodeText(m_data.mid(from, m_pos - 3 - from));
            } else if (startsWith("<!--")) {
                // A comment becomes a child node in its place, so writing the tree back keeps it
                // where it was.
                const qsizetype from = m_pos + 4;
                skipPast("-->");
                TemplateNode comment;
                comment.name = TemplateNode::commentName;
                comment.text = decodeText(m_data.mid(from, m_pos - 3 - from));
                node.children.push_back(std::move(comment));
            } else if (skipMarkup()) {
            } else if (startsWith("</")) {
                m_pos += 2;
                const QString closing = name();
                skipSpace();
                // Unlike attribute lookups, the closing name must match exactly, case included.
                if (closing != node.name || !at('>'))
                    fail("se esperaba </%1>", node.name);
                ++m_pos;
                // Text of blanks only, such as the indentation between children, is dropped, so
                // writeNode indents such an element again instead of growing its text.
                if (node.text.trimmed().isEmpty())
                    node.text.clear();
                return;
            } else {
                node.children.push_back(element(depth + 1));
            }
        }
    }

    const QByteArray &m_data;
    QString m_file;
    qsizetype m_pos = 0;
};

// In attributes, quotes, line ends and tabs become references, since XML attribute normalisation
// would turn raw line ends and tabs into spaces; in text they stay literal. A carriage return is
// always a reference.
void escapeInto(QByteArray &out, const QString &text, bool attribute)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        default: out += QString(c).toUtf8();
        }
    }
}

// Elements are indented one per line, except inside an element that holds text of its own: there
// any added space would become part of that text.
void writeNode(QByteArray &out, const TemplateNode &node, int depth, bool pretty)
{
    if (pretty)
        out += QByteArray(depth * 2, ' ');
    if (node.isComment()) {
        // A comment's text was read as it stood; "--" cannot end up inside it.
        out += "<!--" + node.text.toUtf8().replace("--", "- -") + (pretty ? "-->\n" : "-->");
        return;
    }
    out += '<' + node.name.toUtf8();
    for (const auto &pair : node.attributes) {
        out += ' ' + pair.first.toUtf8() + "=\"";
        escapeInto(out, pair.second, true);
        out += '"';
    }
    // An element with neither children nor text is written as an empty-element tag.
    if (node.children.empty() && node.text.isEmpty()) {
        out += pretty ? "/>\n" : "/>";
        return;
    }
    out += '>';
    escapeInto(out, node.text, false);
    // Children are indented only when the element has no text of its own, and the same flag passes
    // down, so nothing inside such text gains whitespace.
    const bool indent = pretty && node.text.isEmpty();
    if (!node.children.empty()) {
        if (indent)
            out += '\n';
        for (const TemplateNode &child : node.children)
            writeNode(out, child, depth + 1, indent);
        if (indent)
            out += QByteArray(depth * 2, ' ');
    }
    out += "</" + node.name.toUtf8() + (pretty ? ">\n" : ">");
}

} // namespace

TemplateNode readTemplate(const QByteArray &bytes, const QString &fileName)
{
    // The gzip signature.
    if (bytes.startsWith("\x1F\x8B")) {
        const QByteArray plain = gunzip(bytes, fileName);
        return Reader(plain, fileName).document();
    }
    return Reader(bytes, fileName).document();
}

TemplateNode readTemplateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(text::translate(QStringLiteral("No se puede abrir el informe %1.")).arg(path));
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > maxTemplateSize)
        throw ReportError(text::translate(QStringLiteral("El informe %1 es demasiado grande.")).arg(path));
    return readTemplate(file.readAll(), path);
}

QByteArray writeTemplate(const TemplateNode &root)
{
    // The declaration always names UTF-8, since writeNode writes only UTF-8.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    writeNode(out, root, 0, true);
    return out;
}

} // namespace parvela::report
