#pragma once

#include "ledgers/search/TextIndex.h"
#include "platform/db/Dialect.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariantList>
#include <optional>

// The class of a browse field as the search knows it. Each class has its own condition form; a
// field of any class not named here (counters, currency, blobs) is never searched.
enum class SearchFieldClass {
    WideString,
    String,
    WideMemo,
    Memo,
    Date,
    DateTime,
    Boolean,
    Float,
    Integer,
    Largeint,
    Other,
};

// One field of the data set searched.
struct SearchField {
    QString name;       // the field name
    QString label;      // what the field list shows; the name when empty
    SearchFieldClass fieldClass = SearchFieldClass::Other;
    bool visible = true;
    QString origin;     // the column the condition names ("TABLE.Column"); the name when empty
    int shownPosition = 0;   // where the grid shows the field (its visual column); the field order otherwise

    // Whether the field is offered when no field list is given.
    bool isListedByDefault() const { return visible && fieldClass != SearchFieldClass::Other; }
    QString displayLabel() const { return label.isEmpty() ? name : label; }
};

// A statement ready to run: the SQL text with "?" placeholders and their values in order.
struct SearchStatement {
    QString sql;
    QVariantList values;
    int conditionCount = 0;

    // A search is run only when at least one field gave a condition.
    bool isValid() const { return conditionCount > 0; }
};

// Turns a search text into the WHERE clause of the browse SQL. The form of each condition follows
// the database type ("MSACCESS", "MSSQL", "MYSQL"; any other type gives none) and the field's class;
// conditions are joined by OR. Every value reaches the statement as a bound parameter; column names
// are quoted for the engine the statement runs on.
class SearchConditions {
public:
    SearchConditions(const QString &databaseType, const parvela::db::Dialect &dialect,
                     const QLocale &locale = QLocale(), const QDate &today = QDate::currentDate());

    // The browse SQL without its ORDER BY tail: the text before the first "ORDER BY ".
    static QString baseSql(const QString &sql);

    // An index the database has for the table searched (SQLite only): a search it can answer
    // reads only the rows it names.
    void setTextIndex(const TextIndex &index) { m_index = index; }

    // The statement for the fields given (those selected in the field list, in that order). The
    // extra condition is appended to a valid clause, its first "szText" standing for the text.
    SearchStatement build(const QString &baseSql, const QList<SearchField> &fields, const QString &text,
                          const QString &extraCondition = QString()) const;

    // The condition of one field, with its values appended to *values; empty when the field gives none.
    QString condition(const SearchField &field, const QString &text, QVariantList *values) const;

    // The date field among those given that refuses the text, as a date field refuses a text that is
    // no date: one written as a date (three groups of digits parted by the date separator) that
    // reads as none, or any text that is no date when no other field takes it. None when the text
    // reads as a date, is empty, or no date field is searched.
    std::optional<SearchField> refusingDateField(const QList<SearchField> &fields, const QString &text) const;

private:
    enum class Type { Access, SqlServer, MySql, Other };

    QString column(const SearchField &field) const;
    bool isYesOrNo(const QString &text) const;
    // The index's full-text query for the text: the pieces to look for; empty when the index
    // cannot answer every condition of the fields.
    QString indexQuery(const QList<SearchField> &fields, const QString &text) const;
    bool indexAnswers(const SearchField &field, const QString &text) const;
    QString likeValue(const QString &text) const;
    QString dateCondition(const QString &column, const QString &text, QVariantList *values) const;
    bool writtenAsDate(const QString &text) const;
    QString integerCondition(const QString &column, const QString &text, QVariantList *values) const;

    Type m_type;
    parvela::db::Dialect m_dialect;
    QLocale m_locale;
    QDate m_today;
    TextIndex m_index;
};
