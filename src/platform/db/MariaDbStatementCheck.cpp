#include "platform/db/MariaDbStatementCheck.h"

#include "platform/text/Translate.h"

#include <QSet>

#include <algorithm>

namespace parvela::db {

namespace {

QString tr(const char *text)
{
    return text::translate(QString::fromUtf8(text));
}

QString serverFiles(const QString &what)
{
    return tr("Por seguridad, los scripts no pueden leer ni escribir archivos del servidor (%1).").arg(what);
}

QString otherSchema(const QString &name)
{
    return tr("Por seguridad, los scripts solo pueden usar la base de datos de la empresa, no «%1».").arg(name);
}

QString serverVariables(const QString &what)
{
    return tr("Por seguridad, no se permite cambiar variables del servidor ni de la sesión (%1).").arg(what);
}

QString serverAdministration(const QString &what)
{
    return tr("Por seguridad, no se permite administrar el servidor, sus complementos, usuarios ni permisos (%1).").arg(what);
}

QString storedStatements(const QString &what)
{
    return tr("Por seguridad, las consultas no pueden crear programas del servidor ni ejecutar bloques de instrucciones (%1).").arg(what);
}

QString executableComment()
{
    return tr("Por seguridad, las consultas no pueden llevar comentarios ejecutables (/*! … */).");
}

QString unreadableCharacters()
{
    return tr("Por seguridad, las consultas no pueden contener caracteres nulos ni caracteres no válidos.");
}

// Reads a MariaDB statement as the server's lexer splits it into words, on a connection that
// speaks utf8mb4 as the program's do:
// - blanks are the ASCII ones; a name is made of ASCII letters and digits, "_", "$" and every
//   character beyond ASCII;
// - texts and quoted names end where the session's quoting rules end them; a backslash never
//   escapes inside a quoted name;
// - "#", and "--" followed by a blank, a control character or the end, comment out the rest of
//   the line (a "--" followed by anything else is two minus signs);
// - "/*" comments out up to the first "*/", except an executable comment (/*!, /*M!), whose text
//   the server runs: it stands as the word "/*!" and its text is read on as statement text.
class MariaDbWords {
public:
    MariaDbWords(const QString &sql, MariaDbQuoting quoting) : m_sql(sql), m_quoting(quoting) {}

    // The words in lower case; a text stands as "'" and a quoted name as its name.
    QStringList all()
    {
        QStringList words;
        while (m_at < m_sql.size()) {
            const qsizetype wordStart = m_at;
            const qsizetype wordCount = words.size();
            readNext(words);
            if (words.size() > wordCount)
                m_starts.append(wordStart);
        }
        return words;
    }

    // Where each word that all() read starts in the text.
    const QList<qsizetype> &starts() const { return m_starts; }

private:
    // Reads what comes next: a word, a blank or a comment.
    void readNext(QStringList &words)
    {
        const QChar c = m_sql.at(m_at);
        if (isBlank(c))
            ++m_at;
        else if (c == QLatin1Char('`') || (c == QLatin1Char('"') && m_quoting.ansiQuotes))
            words << quoted(c, false).toLower();
        else if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            words << (quoted(c, m_quoting.backslashEscapes), QStringLiteral("'"));
        else if (startsLineComment())
            skipLine();
        else if (c == QLatin1Char('/') && next(1) == QLatin1Char('*'))
            skipComment(words);
        else if (isWordChar(c))
            words << word();
        else
            words << QString(m_sql.at(m_at++));
    }

    static bool isBlank(QChar c) { return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r')); }
    static bool isWordChar(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'$'
            || u >= 0x80;
    }
    QChar next(qsizetype offset) const { return m_at + offset < m_sql.size() ? m_sql.at(m_at + offset) : QChar(); }

    bool startsLineComment() const
    {
        if (m_sql.at(m_at) == QLatin1Char('#'))
            return true;
        const char16_t after = next(2).unicode(); // 0 at the end
        return m_sql.at(m_at) == QLatin1Char('-') && next(1) == QLatin1Char('-') && (after <= u' ' || after == 0x7f);
    }

    // The text between a quote and its closing quote; a doubled quote stays inside, and so does
    // an escaped character where backslashes escape.
    QString quoted(QChar quote, bool backslashEscapes)
    {
        QString text;
        for (++m_at; m_at < m_sql.size(); ++m_at) {
            const QChar c = m_sql.at(m_at);
            if (backslashEscapes && c == QLatin1Char('\\') && m_at + 1 < m_sql.size()) {
                text += m_sql.at(++m_at);
            } else if (c != quote) {
                text += c;
            } else if (next(1) == quote) {
                text += quote;
                ++m_at;
            } else {
                ++m_at;
                break;
            }
        }
        return text;
    }

    void skipLine()
    {
        while (m_at < m_sql.size() && m_sql.at(m_at) != QLatin1Char('\n'))
            ++m_at;
    }

    void skipComment(QStringList &words)
    {
        // The server knows only an upper-case M; a lower-case one is taken the same way here.
        const bool mariaDbOnly = next(2).toUpper() == QLatin1Char('M') && next(3) == QLatin1Char('!');
        if (next(2) == QLatin1Char('!') || mariaDbOnly) {
            words << QStringLiteral("/*!");
            m_at += mariaDbOnly ? 4 : 3;
            return;
        }
        const qsizetype end = m_sql.indexOf(QStringLiteral("*/"), m_at + 2);
        m_at = end < 0 ? m_sql.size() : end + 2;
    }

    QString word()
    {
        const qsizetype start = m_at;
        while (m_at < m_sql.size() && isWordChar(m_sql.at(m_at)))
            ++m_at;
        return m_sql.mid(start, m_at - start).toLower();
    }

    const QString &m_sql;
    MariaDbQuoting m_quoting;
    qsizetype m_at = 0;
    QList<qsizetype> m_starts;
};

// A SET statement that assigns anything but the statement's own @variables: what it sets, or
// empty. Targets follow SET and each comma outside brackets, up to the end of the statement.
QString setsSystemVariable(const QStringList &words, qsizetype setAt)
{
    int depth = 0;
    bool target = true;
    for (qsizetype i = setAt + 1; i < words.size() && words.at(i) != QLatin1String(";"); ++i) {
        const QString &word = words.at(i);
        if (target) {
            const bool userVariable = word == QLatin1String("@") && words.value(i + 1) != QLatin1String("@");
            if (!userVariable)
                return (word == QLatin1String("@") ? words.value(i + 2) : word).toUpper();
            target = false;
        } else if (word == QLatin1String("(")) {
            ++depth;
        } else if (word == QLatin1String(")")) {
            --depth;
        } else if (depth == 0 && word == QLatin1String(",")) {
            target = true;
        }
    }
    return {};
}

// The kind of object a CREATE, ALTER, DROP or RENAME at `from` acts on when it is one of kinds,
// looked for among the few words that may come before it (OR REPLACE, DEFINER, AGGREGATE).
QString actsOn(const QStringList &words, qsizetype from, const QSet<QString> &kinds)
{
    const QString &word = words.value(from);
    const bool createsOrChanges = word == QLatin1String("create") || word == QLatin1String("alter")
        || word == QLatin1String("drop") || word == QLatin1String("rename");
    for (qsizetype i = from + 1; createsOrChanges && i < std::min<qsizetype>(words.size(), from + 4); ++i) {
        if (kinds.contains(words.at(i)))
            return (word + QLatin1Char(' ') + words.at(i)).toUpper();
    }
    return {};
}

// Statements that act on the server itself rather than on the company's data, by their first
// words.
QString administers(const QStringList &words, qsizetype from)
{
    static const QSet<QString> first{QStringLiteral("grant"),   QStringLiteral("revoke"),  QStringLiteral("install"),
                                     QStringLiteral("uninstall"), QStringLiteral("flush"), QStringLiteral("shutdown"),
                                     QStringLiteral("kill"),    QStringLiteral("prepare"), QStringLiteral("execute"),
                                     QStringLiteral("deallocate"), QStringLiteral("purge"), QStringLiteral("reset"),
                                     QStringLiteral("change"),  QStringLiteral("binlog"),  QStringLiteral("backup")};
    static const QSet<QString> created{QStringLiteral("user"),   QStringLiteral("role"),     QStringLiteral("server"),
                                       QStringLiteral("event"),  QStringLiteral("definer"),  QStringLiteral("database"),
                                       QStringLiteral("schema")};
    const QString &word = words.value(from);
    return first.contains(word) ? word.toUpper() : actsOn(words, from, created);
}

// Statements that carry statements of their own, which the server runs without their being read
// here: a block (BEGIN NOT ATOMIC, IF, CASE, LOOP, REPEAT, WHILE, FOR), where EXECUTE IMMEDIATE
// and SET may stand anywhere, and a stored program, whose body runs when it is called.
QString carriesStatements(const QStringList &words, qsizetype from)
{
    static const QSet<QString> blocks{QStringLiteral("if"),     QStringLiteral("case"),  QStringLiteral("loop"),
                                      QStringLiteral("repeat"), QStringLiteral("while"), QStringLiteral("for")};
    static const QSet<QString> programs{QStringLiteral("procedure"), QStringLiteral("function"),
                                        QStringLiteral("trigger"),   QStringLiteral("package"),
                                        QStringLiteral("aggregate")};
    const QString &word = words.value(from);
    if (blocks.contains(word) || (word == QLatin1String("begin") && words.value(from + 1) == QLatin1String("not")))
        return word.toUpper();
    return actsOn(words, from, programs);
}

// What the statement starting at `at` may not do by its first words, or empty.
QString refusalAtStart(const QStringList &words, qsizetype at)
{
    const QString &word = words.at(at);
    const QString variable = word == QLatin1String("set") ? setsSystemVariable(words, at) : QString();
    if (!variable.isEmpty())
        return serverVariables(QStringLiteral("SET ") + variable);
    const QString administration = administers(words, at);
    if (!administration.isEmpty())
        return serverAdministration(administration);
    const QString carried = carriesStatements(words, at);
    if (!carried.isEmpty())
        return storedStatements(carried);
    return word == QLatin1String("use") ? otherSchema(words.value(at + 1)) : QString();
}

} // namespace

MariaDbQuoting MariaDbQuoting::fromSqlMode(const QString &sqlMode)
{
    const QStringList modes = sqlMode.toUpper().split(QLatin1Char(','));
    MariaDbQuoting quoting;
    quoting.ansiQuotes = modes.contains(QStringLiteral("ANSI_QUOTES")) || modes.contains(QStringLiteral("ANSI"));
    quoting.backslashEscapes = !modes.contains(QStringLiteral("NO_BACKSLASH_ESCAPES"));
    return quoting;
}

QString mariaDbRefusal(const QString &statement, const QStringList &otherSchemas, MariaDbQuoting quoting)
{
    // The server ends a comment at a NUL, and a lone surrogate does not reach it as it stands here.
    if (statement.contains(QChar(0)) || !statement.isValidUtf16())
        return unreadableCharacters();
    const QStringList words = MariaDbWords(statement, quoting).all();
    qsizetype statementStart = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        const QString next = words.value(i + 1);
        const QString atStart = i == statementStart ? refusalAtStart(words, i) : QString();
        if (!atStart.isEmpty())
            return atStart;
        if (word == QLatin1String("/*!"))
            return executableComment();
        if (word == QLatin1String(";"))
            statementStart = i + 1;
        if (word == QLatin1String("soname"))
            return serverAdministration(QStringLiteral("SONAME"));
        if (word == QLatin1String("load") && (next == QLatin1String("data") || next == QLatin1String("xml")))
            return serverFiles(QStringLiteral("LOAD ") + next.toUpper());
        if (word == QLatin1String("into") && (next == QLatin1String("outfile") || next == QLatin1String("dumpfile")))
            return serverFiles(QStringLiteral("INTO ") + next.toUpper());
        if (word == QLatin1String("load_file") && next == QLatin1String("("))
            return serverFiles(QStringLiteral("LOAD_FILE"));
        // A table's files may be put in any folder the server can write to.
        if ((word == QLatin1String("data") || word == QLatin1String("index")) && next == QLatin1String("directory"))
            return serverFiles(word.toUpper() + QStringLiteral(" DIRECTORY"));
        if (next == QLatin1String(".") && otherSchemas.contains(word))
            return otherSchema(word);
        const bool listsSchema = words.value(statementStart) == QLatin1String("show")
            && (word == QLatin1String("from") || word == QLatin1String("in"));
        if (listsSchema && otherSchemas.contains(next))
            return otherSchema(next);
    }
    return {};
}

FirstStatement mariaDbFirstStatement(const QString &statement, MariaDbQuoting quoting)
{
    MariaDbWords reader(statement, quoting);
    const QStringList words = reader.all();
    bool inStatement = false;
    qsizetype end = -1;  // where the ";" that ends the first statement stands
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words.at(i) == QLatin1String(";")) {
            if (inStatement && end < 0)
                end = reader.starts().at(i);
            inStatement = false;
        } else if (end >= 0) {
            return {statement.left(end), true};
        } else {
            inStatement = true;
        }
    }
    return {end < 0 ? statement : statement.left(end), false};
}

} // namespace parvela::db
