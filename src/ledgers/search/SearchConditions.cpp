#include "ledgers/search/SearchConditions.h"

#include "core/Localization.h"
#include "platform/text/ShortDate.h"

#include <QRegularExpression>
#include <algorithm>
#include <QStringList>

namespace {

const QString OrderByMark = QStringLiteral("ORDER BY ");
const QString WhereMark = QStringLiteral(" WHERE ");
const QString ExtraTextMark = QStringLiteral("szText");

} // namespace

SearchConditions::SearchConditions(const QString &databaseType, const parvela::db::Dialect &dialect,
                                   const QLocale &locale, const QDate &today)
    : m_dialect(dialect), m_locale(locale), m_today(today)
{
    const QString type = databaseType.trimmed().toUpper();
    if (type == QLatin1String("MSACCESS"))
        m_type = Type::Access;
    else if (type == QLatin1String("MSSQL"))
        m_type = Type::SqlServer;
    else if (type == QLatin1String("MYSQL"))
        m_type = Type::MySql;
    else
        m_type = Type::Other;
}

QString SearchConditions::baseSql(const QString &sql)
{
    const qsizetype at = sql.indexOf(OrderByMark);
    return at < 0 ? sql : sql.left(at);
}

SearchStatement SearchConditions::build(const QString &baseSql, const QList<SearchField> &fields,
                                        const QString &text, const QString &extraCondition) const
{
    SearchStatement statement;
    QString clause;
    for (const SearchField &field : fields) {
        const QString condition = this->condition(field, text, &statement.values);
        if (condition.trimmed().isEmpty())
            continue;
        clause += statement.conditionCount == 0 ? condition : QStringLiteral(" OR ") + condition;
        ++statement.conditionCount;
    }
    QString sql = baseSql;
    sql.replace(QLatin1String(" LIMIT 0 "), QLatin1String(" "));
    const bool narrowsWhere = sql.contains(WhereMark);
    // The index names the rows to read; the conditions, unchanged, decide among them. An extra
    // condition joins the clause as it always did, so only a search without one uses the index.
    if (statement.isValid() && extraCondition.isEmpty()) {
        const QString query = indexQuery(fields, text);
        if (!query.isEmpty()) {
            sql = m_index.drivenSql(sql, m_dialect.quoteIdentifier(m_index.table),
                                    m_dialect.quoteIdentifier(m_index.indexTable));
            statement.values.prepend(query);
        }
    }
    sql += narrowsWhere ? QStringLiteral(" AND ( ") : WhereMark;
    sql += clause;
    if (narrowsWhere)
        sql += QStringLiteral(" ) ");
    if (statement.isValid() && !extraCondition.isEmpty()) {
        QString extra = extraCondition;
        const qsizetype at = extra.indexOf(ExtraTextMark);
        if (at >= 0) {
            extra.replace(at, ExtraTextMark.size(), QStringLiteral("?"));
            statement.values << text;
        }
        sql += extra;
    }
    statement.sql = sql;
    return statement;
}

QString SearchConditions::condition(const SearchField &field, const QString &text, QVariantList *values) const
{
    if (m_type == Type::Other)
        return {};
    const QString c = column(field);
    auto like = [&](const QString &expression) {
        *values << likeValue(text);
        return QStringLiteral(" ") + expression + QStringLiteral(" LIKE ? ");
    };
    switch (field.fieldClass) {
    case SearchFieldClass::WideString:
    case SearchFieldClass::String:
        return like(c);
    case SearchFieldClass::WideMemo:
        return m_type == Type::Access ? like(c) : QString();
    case SearchFieldClass::Date:
    case SearchFieldClass::DateTime:
        return dateCondition(c, text, values);
    case SearchFieldClass::Integer:
    case SearchFieldClass::Largeint:
        return integerCondition(c, text, values);
    case SearchFieldClass::Float:
        return m_type == Type::Access ? like(QStringLiteral("STR(%1)").arg(c)) : QString();
    case SearchFieldClass::Memo:
    case SearchFieldClass::Boolean:
    case SearchFieldClass::Other:
        break;
    }
    return {};
}

// The origin names the column, "TABLE.Column" quoted part by part; without one, the field name.
QString SearchConditions::column(const SearchField &field) const
{
    const QString name = field.origin.isEmpty() ? field.name : field.origin;
    QStringList parts = name.split(QLatin1Char('.'));
    for (QString &part : parts)
        part = m_dialect.quoteIdentifier(part);
    return parts.join(QLatin1Char('.'));
}

// The text anywhere in the value: '%' and '_' in the text stay wild, as they always were.
QString SearchConditions::likeValue(const QString &text) const
{
    return m_dialect.likePattern(QStringLiteral("%") + text + QStringLiteral("%"));
}

QString SearchConditions::dateCondition(const QString &column, const QString &text, QVariantList *values) const
{
    const std::optional<QDate> date = parvela::text::readShortDate(text, m_locale, m_today);
    if (!date)
        return {};
    switch (m_type) {
    case Type::Access:
        // Format writes the "/" of its pattern as it stands, so the date is written the same way.
        *values << likeValue(date->toString(QStringLiteral("dd/MM/yyyy")));
        return QStringLiteral(" Format(%1, 'DD/MM/YYYY') like ? ").arg(column);
    case Type::SqlServer:
        *values << likeValue(date->toString(QStringLiteral("yyyyMMdd")));
        return QStringLiteral(" convert(varchar, %1, 112) like ? ").arg(column);
    case Type::MySql:
        *values << likeValue(date->toString(QStringLiteral("yyyy-MM-dd")));
        return QStringLiteral(" cast(%1 as char) like ? ").arg(column);
    case Type::Other:
        break;
    }
    return {};
}

bool SearchConditions::writtenAsDate(const QString &text) const
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QStringList parts = text.trimmed().split(parvela::text::shortDateSeparator(m_locale));
    return parts.size() == 3
           && std::all_of(parts.begin(), parts.end(), [](const QString &part) { return digits.match(part).hasMatch(); });
}

std::optional<SearchField> SearchConditions::refusingDateField(const QList<SearchField> &fields, const QString &text) const
{
    const auto isDate = [](const SearchField &field) {
        return field.fieldClass == SearchFieldClass::Date || field.fieldClass == SearchFieldClass::DateTime;
    };
    const auto dateField = std::find_if(fields.begin(), fields.end(), isDate);
    if (m_type == Type::Other || dateField == fields.end() || text.trimmed().isEmpty()
        || parvela::text::readShortDate(text, m_locale, m_today))
        return std::nullopt;
    if (writtenAsDate(text))
        return *dateField;
    const bool othersTakeIt = std::any_of(fields.begin(), fields.end(), [&](const SearchField &field) {
        QVariantList ignored;
        return !isDate(field) && !condition(field, text, &ignored).trimmed().isEmpty();
    });
    return othersTakeIt ? std::nullopt : std::optional<SearchField>(*dateField);
}

// A yes or a no (any part of the translated "SÍSINO") compares with 1 or 0; anything else is
// looked for in the number's text.
bool SearchConditions::isYesOrNo(const QString &text) const
{
    const QString upper = m_locale.toUpper(text);
    return !upper.isEmpty() && LocalizeText(QStringLiteral("SÍSINO")).contains(upper);
}

QString SearchConditions::integerCondition(const QString &column, const QString &text, QVariantList *values) const
{
    if (isYesOrNo(text)) {
        const QString upper = m_locale.toUpper(text);
        *values << (upper.contains(LocalizeText(QStringLiteral("NO"))) ? 0 : 1);
        return column + QStringLiteral(" = ? ");
    }
    *values << likeValue(text);
    if (m_type == Type::Access)
        return QStringLiteral(" STR(%1) LIKE ? ").arg(column);
    return QStringLiteral(" CAST(%1 AS char) LIKE ? ").arg(column);
}

// ---- the text index -------------------------------------------------------------------------------

namespace {

// Whether the index folds a character's case as the program's LIKE does. SQLite's tables of case
// stop at an older Unicode than Qt's: a character is looked for in the index only when it and
// every case of it were in Unicode 6.1.
bool foldsAlike(char32_t c)
{
    const auto old = [](char32_t code) { return QChar::unicodeVersion(code) <= QChar::Unicode_6_1; };
    return old(c) && old(QChar::toUpper(c)) && old(QChar::toLower(c)) && old(QChar::toTitleCase(c))
           && old(QChar::toCaseFolded(c));
}

// The pieces of a pattern between its wildcards that the trigram index can look for: three
// characters (code points) or more, each folded alike. A row that matches the pattern holds every
// one of them.
QStringList indexPieces(const QString &text)
{
    static const QRegularExpression wildcard(QStringLiteral("[%_]"));
    QStringList pieces;
    for (const QString &piece : text.split(wildcard, Qt::SkipEmptyParts)) {
        const QList<uint> codes = piece.toUcs4();
        if (codes.size() >= 3 && std::all_of(codes.begin(), codes.end(), [](uint c) { return foldsAlike(c); }))
            pieces << piece;
    }
    return pieces;
}

// Whether a text can appear in a number as STR or CAST write it (" 12.5", "-3", "1e+20", "inf",
// "nan"): when it cannot, a number's condition holds for no row. Wildcards stand for anything.
bool mayAppearInNumber(const QString &text)
{
    static const QString alphabet = QStringLiteral("0123456789 -+.einfa%_");
    for (const QChar c : text.toCaseFolded()) {
        if (!alphabet.contains(c))
            return false;
    }
    return true;
}

} // namespace

bool SearchConditions::indexAnswers(const SearchField &field, const QString &text) const
{
    switch (field.fieldClass) {
    case SearchFieldClass::WideString:
    case SearchFieldClass::String: {
        const QString name = field.origin.isEmpty() ? field.name : field.origin;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const bool sameTable = dot < 0 || name.left(dot).compare(m_index.table, Qt::CaseInsensitive) == 0;
        return sameTable && m_index.holds(name.mid(dot + 1));
    }
    case SearchFieldClass::Float:
    case SearchFieldClass::Integer:
    case SearchFieldClass::Largeint:
        return !isYesOrNo(text) && !mayAppearInNumber(text);
    default:
        return false;
    }
}

QString SearchConditions::indexQuery(const QList<SearchField> &fields, const QString &text) const
{
    if (!m_index.isValid() || !m_dialect.isSqlite())
        return {};
    const QStringList pieces = indexPieces(text);
    if (pieces.isEmpty())
        return {};
    for (const SearchField &field : fields) {
        QVariantList ignored;
        if (!condition(field, text, &ignored).trimmed().isEmpty() && !indexAnswers(field, text))
            return {};
    }
    // The index keeps which rows hold each run of three characters, not where: every run of every
    // piece must be there (each a quoted term, its quotes doubled), and the search's own conditions
    // then tell the rows that hold the pieces themselves.
    QStringList terms;
    for (const QString &piece : pieces) {
        const QList<uint> codes = piece.toUcs4();
        for (qsizetype at = 0; at + 3 <= codes.size(); ++at) {
            QString term = QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData() + at), 3);
            term = QLatin1Char('"') + term.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
            if (!terms.contains(term))
                terms << term;
        }
    }
    return terms.join(QLatin1Char(' '));
}
