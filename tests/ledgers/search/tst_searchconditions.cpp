// The search clause: the condition of each field class under each database type, how the clause is
// put together, and the same conditions run on real rows of both back ends.
#include "ledgers/search/SearchConditions.h"
#include "platform/text/ShortDate.h"
#include "support/BackEnds.h"

#include <QTest>

using namespace parvela;
using parvela::db::Dialect;
using parvela::db::Engine;

// These declarations let SearchFieldClass and SearchField be stored in QTest data columns and read
// back with QFETCH.
Q_DECLARE_METATYPE(SearchFieldClass)
Q_DECLARE_METATYPE(SearchField)

namespace {

// Every SearchConditions in this file is built with the Spanish locale, which reads dates day
// first with slashes: "31/12/2015" is 31 December.
const QLocale Spanish(QLocale::Spanish, QLocale::Spain);
// A fixed "today" makes two-digit years resolve the same on every run: with 2026, "40" gives 2040
// and "80" gives 1980.
const QDate Today(2026, 6, 15);

// An empty origin leaves the clause naming the column by its name. A dotted origin is quoted part
// by part instead: "REMITENTES.Nombre" becomes "REMITENTES"."Nombre".
SearchField field(const QString &name, SearchFieldClass fieldClass, const QString &origin = QString())
{
    SearchField f;
    f.name = name;
    f.fieldClass = fieldClass;
    f.origin = origin;
    return f;
}

// Only "MYSQL" maps to MariaDb. Every other type string, including MSACCESS, MSSQL, ORACLE and the
// empty one, gets the Sqlite dialect, which quotes with double quotes.
Dialect dialectFor(const QString &type)
{
    return Dialect(type == QLatin1String("MYSQL") ? Engine::MariaDb : Engine::Sqlite);
}

} // namespace

// Each check comes as a _data slot that lists rows and a slot of the same name that QTest runs
// once per row.
class TestSearchConditions : public QObject {
    Q_OBJECT
private slots:
    void conditionPerTypeAndClass_data();
    void conditionPerTypeAndClass();
    void clauseAssembly_data();
    void clauseAssembly();
    void shortDates_data();
    void shortDates();
    void dateRefusals_data();
    void dateRefusals();
    // The rows come from testing::addBackEndRows; searchesRealRows then reads the row's back end
    // through testing::currentBackEnd.
    void searchesRealRows_data() { testing::addBackEndRows(); }
    void searchesRealRows();
};

void TestSearchConditions::conditionPerTypeAndClass_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<SearchFieldClass>("fieldClass");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");

    using C = SearchFieldClass;
    // This is the expected bound list for the rows where the field class gives no condition and so
    // binds nothing.
    const QVariantList none;
    for (const QString &type : {QStringLiteral("MSACCESS"), QStringLiteral("MSSQL"), QStringLiteral("MYSQL")}) {
        // This is the column as each type is expected to quote it: backticks for MYSQL and double
        // quotes for the other two types.
        const QString q = type == QLatin1String("MYSQL") ? QStringLiteral("`C`") : QStringLiteral("\"C\"");
        // The type prefix keeps row names unique, since the same cases repeat for each of the
        // three types.
        const QByteArray t = type.toLatin1() + ' ';
        const bool access = type == QLatin1String("MSACCESS");
        // Text classes become LIKE with the text wrapped in '%' on both sides and bound as a
        // value, not spliced into the SQL.
        QTest::newRow(t + "wide string") << type << C::WideString << "pan" << " " + q + " LIKE ? " << QVariantList{"%pan%"};
        // The single quote stays as it is because the text travels as a bound value.
        QTest::newRow(t + "string, quote kept raw") << type << C::String << "O'Neil" << " " + q + " LIKE ? " << QVariantList{"%O'Neil%"};
        // Empty text still gives a condition, and its pattern "%%" matches any non-null value.
        QTest::newRow(t + "empty text") << type << C::String << "" << " " + q + " LIKE ? " << QVariantList{"%%"};
        // Wide memo and float are searched only under MSACCESS. The other types return an empty
        // condition and bind nothing.
        QTest::newRow(t + "wide memo") << type << C::WideMemo << "pan" << (access ? " " + q + " LIKE ? " : QString())
                                       << (access ? QVariantList{"%pan%"} : none);
        QTest::newRow(t + "float") << type << C::Float << "5" << (access ? " STR(" + q + ") LIKE ? " : QString())
                                   << (access ? QVariantList{"%5%"} : none);
        // Integers are matched as text: through STR() under Access and CAST(... AS char)
        // elsewhere, with the same "%5%" pattern.
        const QString numberText = access ? " STR(" + q + ") LIKE ? " : " CAST(" + q + " AS char) LIKE ? ";
        QTest::newRow(t + "integer 5") << type << C::Integer << "5" << numberText << QVariantList{"%5%"};
        QTest::newRow(t + "largeint empty") << type << C::Largeint << "" << numberText << QVariantList{"%%"};
        // On the integer classes, these yes and no words give an equality with 1 or 0 rather than
        // a LIKE. Case and the accent do not matter, "sino" gives 0, and the expected SQL has no
        // leading blank.
        QTest::newRow(t + "integer sí") << type << C::Integer << "sí" << q + " = ? " << QVariantList{1};
        QTest::newRow(t + "integer si") << type << C::Integer << "si" << q + " = ? " << QVariantList{1};
        QTest::newRow(t + "integer S") << type << C::Largeint << "S" << q + " = ? " << QVariantList{1};
        QTest::newRow(t + "integer I") << type << C::Integer << "I" << q + " = ? " << QVariantList{1};
        QTest::newRow(t + "integer SIN") << type << C::Integer << "SIN" << q + " = ? " << QVariantList{1};
        QTest::newRow(t + "integer no") << type << C::Integer << "no" << q + " = ? " << QVariantList{0};
        QTest::newRow(t + "integer sino") << type << C::Integer << "sino" << q + " = ? " << QVariantList{0};
        // Boolean, Memo and Other produce no condition for any type.
        QTest::newRow(t + "boolean") << type << C::Boolean << "sí" << QString() << none;
        QTest::newRow(t + "memo") << type << C::Memo << "pan" << QString() << none;
        QTest::newRow(t + "other class") << type << C::Other << "pan" << QString() << none;
        // Date classes produce nothing when the text is no date or is empty, so no date column is
        // tested against such texts.
        QTest::newRow(t + "date, no date text") << type << C::Date << "abc" << QString() << none;
        QTest::newRow(t + "date, empty text") << type << C::DateTime << "" << QString() << none;
    }
    // Each type turns the parsed date into its own text form: Access formats as DD/MM/YYYY,
    // MSSQL's pattern is "%20151231%" and MYSQL's is "%2015-12-31%". These conditions use
    // lowercase "like".
    QTest::newRow("MSACCESS date") << "MSACCESS" << C::DateTime << "31/12/2015"
                                   << " Format(\"C\", 'DD/MM/YYYY') like ? " << QVariantList{"%31/12/2015%"};
    // The blanks are trimmed and the short date is expanded. Day 1, month 2 and year 15 become the
    // pattern "%01/02/2015%".
    QTest::newRow("MSACCESS short date") << "MSACCESS" << C::Date << " 1/2/15 "
                                         << " Format(\"C\", 'DD/MM/YYYY') like ? " << QVariantList{"%01/02/2015%"};
    QTest::newRow("MSSQL date") << "MSSQL" << C::Date << "31/12/2015"
                                << " convert(varchar, \"C\", 112) like ? " << QVariantList{"%20151231%"};
    QTest::newRow("MYSQL date") << "MYSQL" << C::DateTime << "31/12/2015"
                                << " cast(`C` as char) like ? " << QVariantList{"%2015-12-31%"};
    // In C++, "a\\b" is one backslash. MYSQL doubles it in the pattern because a backslash escapes
    // inside LIKE there, while MSACCESS keeps it single (next row).
    QTest::newRow("MYSQL backslash doubled for LIKE") << "MYSQL" << C::String << "a\\b"
                                                      << " `C` LIKE ? " << QVariantList{"%a\\\\b%"};
    QTest::newRow("MSACCESS backslash as it is") << "MSACCESS" << C::String << "a\\b"
                                                 << " \"C\" LIKE ? " << QVariantList{"%a\\b%"};
    // Unknown types, and the empty one, produce no condition whatever the class.
    QTest::newRow("ORACLE string") << "ORACLE" << C::String << "pan" << QString() << none;
    QTest::newRow("empty type") << "" << C::Integer << "5" << QString() << none;
}

void TestSearchConditions::conditionPerTypeAndClass()
{
    QFETCH(QString, type);
    QFETCH(SearchFieldClass, fieldClass);
    QFETCH(QString, text);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);

    // dialectFor keeps the quoting in step with the type string, as the expected SQL assumes.
    const SearchConditions conditions(type, dialectFor(type), Spanish, Today);
    // condition appends the values it binds to this list and returns the SQL fragment.
    QVariantList bound;
    QCOMPARE(conditions.condition(field(QStringLiteral("C"), fieldClass), text, &bound), sql);
    QCOMPARE(bound, values);
}

void TestSearchConditions::clauseAssembly_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<SearchField>>("fields");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("valid");

    using C = SearchFieldClass;
    // Under MYSQL only C1 contributes, because Float gives no condition there; the second row
    // below therefore binds a single value.
    const QList<SearchField> textAndFloat{field("C1", C::WideString), field("C2", C::Float)};
    // baseSql cuts this down to "SELECT * FROM DIARIO\n", dropping the ORDER BY line, as the first
    // row expects.
    const QString journal = QStringLiteral("SELECT * FROM DIARIO\nORDER BY ID_DIARIO DESC\n");

    // With no WHERE in the base, " WHERE " is appended and the field conditions are joined with
    // OR.
    QTest::newRow("journal, ORDER BY dropped")
        << "MSACCESS" << SearchConditions::baseSql(journal) << textAndFloat << "pan" << ""
        << "SELECT * FROM DIARIO\n WHERE  \"C1\" LIKE ?  OR  STR(\"C2\") LIKE ? " << QVariantList{"%pan%", "%pan%"} << true;
    // An existing WHERE is kept, and the conditions are added inside " AND ( ... ) ".
    QTest::newRow("existing WHERE is narrowed")
        << "MYSQL" << "SELECT * FROM T WHERE Tipo = 1" << textAndFloat << "pan" << ""
        << "SELECT * FROM T WHERE Tipo = 1 AND (  `C1` LIKE ?  ) " << QVariantList{"%pan%"} << true;
    // "LIMIT 0" is removed but its surrounding blanks stay, hence the double space before WHERE.
    QTest::newRow("LIMIT 0 removed")
        << "MSACCESS" << "SELECT * FROM T LIMIT 0 " << QList<SearchField>{field("C1", C::String)} << "x" << ""
        << "SELECT * FROM T  WHERE  \"C1\" LIKE ? " << QVariantList{"%x%"} << true;
    QTest::newRow("origin names the column")
        << "MSACCESS" << "SELECT * FROM D" << QList<SearchField>{field("Nombre", C::String, "REMITENTES.Nombre")} << "x" << ""
        << "SELECT * FROM D WHERE  \"REMITENTES\".\"Nombre\" LIKE ? " << QVariantList{"%x%"} << true;
    // Backticks inside a MariaDb name are doubled within the quoting backticks.
    QTest::newRow("odd column name quoted")
        << "MYSQL" << "SELECT * FROM D" << QList<SearchField>{field("Mi `campo`", C::String)} << "x" << ""
        << "SELECT * FROM D WHERE  `Mi ``campo``` LIKE ? " << QVariantList{"%x%"} << true;
    // With no condition, the SQL still gets an empty "AND (  )", but isValid reports false, so the
    // caller can tell.
    QTest::newRow("no field selected")
        << "MSACCESS" << "SELECT * FROM T WHERE A = 1" << QList<SearchField>{} << "x" << ""
        << "SELECT * FROM T WHERE A = 1 AND (  ) " << QVariantList{} << false;
    QTest::newRow("ORACLE gives nothing")
        << "ORACLE" << "SELECT * FROM T WHERE A = 1" << textAndFloat << "x" << ""
        << "SELECT * FROM T WHERE A = 1 AND (  ) " << QVariantList{} << false;
    QTest::newRow("dates only, with a date")
        << "MSACCESS" << "SELECT * FROM T" << QList<SearchField>{field("F", C::DateTime)} << "31/12/2015" << ""
        << "SELECT * FROM T WHERE  Format(\"F\", 'DD/MM/YYYY') like ? " << QVariantList{"%31/12/2015%"} << true;
    // A non-date text against date fields alone gives the same invalid result as having no fields.
    QTest::newRow("dates only, no date, base has =")
        << "MSACCESS" << "SELECT * FROM T WHERE A = 1" << QList<SearchField>{field("F", C::DateTime)} << "abc" << ""
        << "SELECT * FROM T WHERE A = 1 AND (  ) " << QVariantList{} << false;
    // The extra text follows the conditions. Each "szText" in it becomes "?", with the raw text
    // bound after the patterns: "%x%" then "x".
    QTest::newRow("extra condition binds the text")
        << "MSACCESS" << "SELECT * FROM T" << QList<SearchField>{field("C1", C::String)} << "x" << " AND B = szText"
        << "SELECT * FROM T WHERE  \"C1\" LIKE ?  AND B = ?" << QVariantList{"%x%", "x"} << true;
}

void TestSearchConditions::clauseAssembly()
{
    QFETCH(QString, type);
    QFETCH(QString, sql);
    QFETCH(QList<SearchField>, fields);
    QFETCH(QString, text);
    QFETCH(QString, extra);
    QFETCH(QString, expected);
    QFETCH(QVariantList, values);
    QFETCH(bool, valid);

    const SearchStatement statement = SearchConditions(type, dialectFor(type), Spanish, Today).build(sql, fields, text, extra);
    QCOMPARE(statement.sql, expected);
    QCOMPARE(statement.values, values);
    QCOMPARE(statement.isValid(), valid);
}

void TestSearchConditions::shortDates_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");   // invalid: no date

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("full") << Spanish << "31/12/2015" << QDate(2015, 12, 31);
    // The next rows refuse years of one, three or five digits, and a three-digit day.
    QTest::newRow("no year") << Spanish << "3/4" << QDate();
    QTest::newRow("one-digit year") << Spanish << "1/3/2" << QDate();
    QTest::newRow("three-digit year") << Spanish << "1/3/202" << QDate();
    QTest::newRow("five-digit year") << Spanish << "1/3/20260" << QDate();
    QTest::newRow("three-digit day") << Spanish << "001/3/2026" << QDate();
    // Years run from 1 to 9999; year 0 is refused.
    QTest::newRow("the first year there is") << Spanish << "01/01/0001" << QDate(1, 1, 1);
    QTest::newRow("year 0") << Spanish << "01/01/0000" << QDate();
    QTest::newRow("the last day there is") << Spanish << "31/12/9999" << QDate(9999, 12, 31);
    QTest::newRow("blanks around") << Spanish << " 1/3/26 " << QDate(2026, 3, 1);
    QTest::newRow("two-digit year, near") << Spanish << "1/1/40" << QDate(2040, 1, 1);
    QTest::newRow("two-digit year, past") << Spanish << "1/1/80" << QDate(1980, 1, 1);
    // The part order follows the locale: the US locale reads month first.
    QTest::newRow("month first") << us << "12/31/2015" << QDate(2015, 12, 31);
    // The separator also comes from the locale, so German accepts only the dot.
    QTest::newRow("dot separator") << german << "31.12.2015" << QDate(2015, 12, 31);
    QTest::newRow("wrong separator") << german << "31/12/2015" << QDate();
    QTest::newRow("no such day") << Spanish << "31/02/2015" << QDate();
    QTest::newRow("letters") << Spanish << "abc" << QDate();
    QTest::newRow("one number") << Spanish << "12" << QDate();
    QTest::newRow("four parts") << Spanish << "1/2/3/4" << QDate();
    // Digits without separators are read in the locale's order. Six digits give a two-digit year
    // (010226 is 1 February 2026), eight a four-digit one, and other lengths are refused.
    QTest::newRow("six digits") << Spanish << "010226" << QDate(2026, 2, 1);
    QTest::newRow("eight digits") << Spanish << "03042026" << QDate(2026, 4, 3);
    QTest::newRow("eight digits, month first") << us << "12312015" << QDate(2015, 12, 31);
    QTest::newRow("eight digits, no such day") << Spanish << "31022026" << QDate();
    QTest::newRow("seven digits") << Spanish << "1022026" << QDate();
    QTest::newRow("four digits") << Spanish << "0102" << QDate();
}

void TestSearchConditions::shortDates()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const std::optional<QDate> read = text::readShortDate(text, locale, Today);
    // readShortDate returns an empty optional for no date. value_or maps that to an invalid QDate
    // so it compares with the column.
    QCOMPARE(read.value_or(QDate()), date);
}

void TestSearchConditions::dateRefusals_data()
{
    QTest::addColumn<QList<SearchField>>("fields");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusedBy");   // the date field that refuses the text, or ""

    using C = SearchFieldClass;
    const QList<SearchField> dates{field("Alta", C::DateTime)};
    const QList<SearchField> namesAndDates{field("Nombre", C::WideString), field("Alta", C::DateTime)};
    const QList<SearchField> numbersAndDates{field("ID", C::Integer), field("Dia", C::Date)};
    QTest::newRow("a date") << dates << "1/3/26" << "";
    QTest::newRow("words, dates only") << dates << "hoy" << "Alta";
    // With a text field beside it, a word is not refused: it can still be looked for in the name.
    QTest::newRow("words, names too") << namesAndDates << "hoy" << "";
    // Text shaped like a date but not a valid one is refused by the date field even when other
    // fields could take it.
    QTest::newRow("three-digit year, names too") << namesAndDates << "1/3/202" << "Alta";
    QTest::newRow("no such day, names too") << namesAndDates << "31/02/2026" << "Alta";
    // A day and month with no year are not refused.
    QTest::newRow("no year, names too") << namesAndDates << "1/3" << "";
    // Eight digits that make no date are left to the Integer field; with date fields alone (next
    // row), they are refused.
    QTest::newRow("eight digits no date, numbers too") << numbersAndDates << "12345678" << "";
    QTest::newRow("eight digits no date, dates only") << dates << "31022026" << "Alta";
    // Empty text is never refused.
    QTest::newRow("empty, dates only") << dates << "" << "";
    QTest::newRow("no date field") << QList<SearchField>{field("Nombre", C::WideString)} << "1/3/202" << "";
}

// A text meant for a date field that is no date is refused by that field; other texts are looked for
// where they can be.
void TestSearchConditions::dateRefusals()
{
    QFETCH(QList<SearchField>, fields);
    QFETCH(QString, text);
    QFETCH(QString, refusedBy);
    const SearchConditions conditions(QStringLiteral("MSACCESS"), dialectFor(QStringLiteral("MSACCESS")), Spanish, Today);
    // The first refusing field is returned, or an empty optional, which becomes the empty name the
    // column uses for "no refusal".
    const std::optional<SearchField> refusing = conditions.refusingDateField(fields, text);
    QCOMPARE(refusing ? refusing->name : QString(), refusedBy);
}

// Rows with awkward texts, searched on the engine's own SQL: the bound pattern means what the
// text says on both back ends (quotes and backslashes are plain characters, '%' and '_' stay wild).
void TestSearchConditions::searchesRealRows()
{
    const testing::BackEnd backEnd = testing::currentBackEnd();
    testing::ScratchDatabase scratch(backEnd, QStringLiteral("search"));
    db::Database &db = scratch.database();
    // The type string below follows the engine, MYSQL for MariaDb and MSACCESS otherwise, while
    // the dialect comes from the database itself.
    const bool maria = backEnd.engine == Engine::MariaDb;
    db.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, Nombre VARCHAR(100), Fecha DATETIME)"));
    // Row 8 has no name, and rows 4 to 7 and 12 have no date. "4/3/2017" must therefore find row 8
    // through Fecha alone, and "12" row 12 through ID alone, because "12" is no date.
    const QList<QVariantList> rows{
        {1, "O'Neil", "2015-12-31 10:30:00"}, {2, "C:\\temp\\new", "2016-01-15 00:00:00"},
        {3, "100% natural", "2016-02-01 00:00:00"}, {4, "z_q", QVariant()},
        {5, "zxq", QVariant()}, {6, "ÁRBOL grande", QVariant()},
        {7, "Ñandú", QVariant()}, {8, QVariant(), "2017-03-04 00:00:00"}, {12, "Doce", QVariant()},
    };
    for (const QVariantList &row : rows)
        db.execute(QStringLiteral("INSERT INTO T (ID, Nombre, Fecha) VALUES (?, ?, ?)"), row);

    const QList<SearchField> fields{field("ID", SearchFieldClass::Integer), field("Nombre", SearchFieldClass::WideString),
                                    field("Fecha", SearchFieldClass::DateTime)};
    const SearchConditions conditions(maria ? QStringLiteral("MYSQL") : QStringLiteral("MSACCESS"), db.dialect(),
                                      Spanish, Today);
    // Only "%" matches every row, through the pattern "%%%". Row 8's null name still matches
    // through the ID cast.
    const QList<int> every{1, 2, 3, 4, 5, 6, 7, 8, 12};
    const QList<QPair<QString, QList<int>>> cases{
        {"o'neil", {1}},
        {"\\", {2}},
        {"\\t", {2}},
        {"\\'' OR 1=1 -- ", {}},
        {"' OR '1'='1", {}},
        {"%", every},
        {"z_q", {4, 5}},
        {"árbol", {6}},
        {"ÑANDÚ", {7}},
        {"31/12/2015", {1}},
        {"4/3/2017", {8}},
        {"12", {12}},
        {"sí", {1}},
        {"no", {}},
        {"zzz", {}},
    };
    for (const auto &[text, expected] : cases) {
        // baseSql drops the ORDER BY, so the ids are sorted below before comparing.
        const SearchStatement statement =
            conditions.build(SearchConditions::baseSql(QStringLiteral("SELECT * FROM T ORDER BY ID")), fields, text);
        // Each text here must yield a valid statement, since the ID field always gives a condition
        // for these texts.
        QVERIFY(statement.isValid());
        QSqlQuery query = db.run(statement.sql, statement.values);
        QList<int> found;
        while (query.next())
            found << query.value(0).toInt();
        std::sort(found.begin(), found.end());
        // The message gives the text and the count found, not the ids.
        QVERIFY2(found == expected, qPrintable(QStringLiteral("text %1 found %2").arg(text).arg(found.size())));
    }
}

// The tests need no GUI application object.
QTEST_GUILESS_MAIN(TestSearchConditions)
#include "tst_searchconditions.moc"
