#include "ledgers/search/SearchConditions.h"

#include "core/Localization.h"
#include "platform/text/ShortDate.h"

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
    QString sql = baseSql;
    sql.replace(QLatin1String(" LIMIT 0 "), QLatin1String(" "));
    const bool narrowsWhere = sql.contains(WhereMark);
    sql += narrowsWhere ? QStringLiteral(" AND ( ") : WhereMark;
    for (const SearchField &field : fields) {
        const QString condition = this->condition(field, text, &statement.values);
        if (condition.trimmed().isEmpty())
            continue;
        sql += statement.conditionCount == 0 ? condition : QStringLiteral(" OR ") + condition;
        ++statement.conditionCount;
    }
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

// A yes or a no (any part of the translated "SÍSINO") compares with 1 or 0; anything else is
// looked for in the number's text.
QString SearchConditions::integerCondition(const QString &column, const QString &text, QVariantList *values) const
{
    const QString upper = m_locale.toUpper(text);
    if (!upper.isEmpty() && LocalizeText(QStringLiteral("SÍSINO")).contains(upper)) {
        *values << (upper.contains(LocalizeText(QStringLiteral("NO"))) ? 0 : 1);
        return column + QStringLiteral(" = ? ");
    }
    *values << likeValue(text);
    if (m_type == Type::Access)
        return QStringLiteral(" STR(%1) LIKE ? ").arg(column);
    return QStringLiteral(" CAST(%1 AS char) LIKE ? ").arg(column);
}
