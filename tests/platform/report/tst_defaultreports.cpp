// The four delivered reports on a small company, on each database back end: the journal with its
// month totals (30), income and expense per month (10) and per third party (20) with their charts,
// and the budget by usual concept (40). Every language's copy prepares.
#include "platform/db/Database.h"
#include "platform/report/ReportEngine.h"
#include "platform/script/ScriptValue.h"
#include "platform/script/SqlQueryDataSet.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"

#include <QDate>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>

using namespace parvela;
using report::ReportEngine;

namespace {

// Income and expense are told apart by ID_CONCEPTOS_BASE, '+' or '-'. The figures the tests expect
// follow from these rows. January is +2000 and -80.50 - 700 = -780.50, net 1219.50. February is
// +2000, -95.25 and 0, net 1904.75. The totals are 4000, -875.75 and 3124.25. Seguro has no
// entries, so it appears with zeros in the budget.
void fillCompany(db::Database &database)
{
    database.execute(QStringLiteral("UPDATE configuracion SET Nombre = ?"), {QStringLiteral("Casa Pérez")});
    database.execute(QStringLiteral("INSERT INTO REMITENTES (ID_REMITENTES, Nombre) VALUES ('R1', 'Luz SA'), ('R2', 'Empresa Uno')"));
    database.execute(QStringLiteral("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto) VALUES "
                                    "(1, '+', 'Nómina'), (2, '-', 'Electricidad'), (3, '-', 'Alquiler'), (4, '-', 'Seguro')"));
    // Two entries say what they were in their detail, one of them with no concept (and no amount).
    const QList<QVariantList> entries{
        {QStringLiteral("2401050001"), QStringLiteral("2024-01-05 00:00:00"), 2000.0, QStringLiteral("R2"), QStringLiteral("Empresa Uno"), 1, QStringLiteral("Nómina"), QVariant()},
        {QStringLiteral("2401100001"), QStringLiteral("2024-01-10 00:00:00"), -80.5, QStringLiteral("R1"), QStringLiteral("Luz SA"), 2, QStringLiteral("Electricidad"), QStringLiteral("Factura 0042 de enero")},
        {QStringLiteral("2401310001"), QStringLiteral("2024-01-31 00:00:00"), -700.0, QVariant(), QVariant(), 3, QStringLiteral("Alquiler"), QStringLiteral("  ")},
        {QStringLiteral("2402050001"), QStringLiteral("2024-02-05 00:00:00"), 2000.0, QStringLiteral("R2"), QStringLiteral("Empresa Uno"), 1, QStringLiteral("Nómina"), QVariant()},
        {QStringLiteral("2402120001"), QStringLiteral("2024-02-12 00:00:00"), -95.25, QStringLiteral("R1"), QStringLiteral("Luz SA"), 2, QStringLiteral("Electricidad"), QVariant()},
        {QStringLiteral("2402200001"), QStringLiteral("2024-02-20 00:00:00"), 0.0, QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("Ajuste de redondeo")},
    };
    // Each entry is inserted by its own parameterised statement, with values in the column order
    // of the statement.
    for (const QVariantList &entry : entries)
        database.execute(QStringLiteral("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, ID_REMITENTES, REMITENTESNombre, ID_CONCEPTOS, "
                                        "CONCEPTOSConcepto, CONCEPTOSDetalle) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         entry);
}

QString templatePath(const QString &language, const QString &key)
{
    // For example, ("Español", "30") gives dataFolder/INFORMES/Modelos/Español/default/30.fr3.
    return QDir(testing::dataFolder()).filePath(QStringLiteral("INFORMES/Modelos/%1/default/%2.fr3").arg(language, key));
}

// The report's texts, one string per page line: the texts that start at one height joined by "|".
QStringList lines(const report::PreparedReport &prepared)
{
    QStringList out;
    for (int p = 0; p < prepared.pageCount(); ++p) {
        const auto &page = prepared.page(p);
        // The height resets on each page. Joining still needs a previous line in out, so the very
        // first text always starts a line.
        float y = -1;
        for (const auto &item : prepared.items(page)) {
            // Rectangles and empty texts are skipped without updating y, so they never split a
            // line.
            if (item.kind != report::DisplayItem::Text || item.textLength == 0)
                continue;
            const QString text = prepared.text(page, item);
            // A text joins the previous one only when it comes right after it in item order and
            // its height is within 1 unit. Texts at 100.2 then 100.6 give "05/01/2024|2401050001".
            if (!out.isEmpty() && std::abs(item.y - y) < 1)
                out.last() += QLatin1Char('|') + text;
            else
                out << text;
            y = item.y;
        }
    }
    return out;
}

// Entries enough for report 30 to fill many pages (its rows reach the layout in many pieces):
// two years of days, amounts of both signs and zero, with and without third party, concept and
// detail.
void addManyEntries(db::Database &database, int count)
{
    QStringList rows;
    QVariantList values;
    const QDate start(2022, 1, 1);
    for (int i = 0; i < count; ++i) {
        // Days cycle through the 730 days from 2022-01-01, which is exactly 2022 and 2023.
        const QDate day = start.addDays(i % 730);
        // kind cycles 0 to 4. Kind 4 has a zero amount, kind 0 no third party, kind 3 no concept
        // and kind 1 a detail. Odd kinds use R1 and even kinds R2.
        const int kind = i % 5;
        rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)");
        // The identifier is yyMMdd plus a four-digit pass number, so repeated days stay distinct.
        // i = 0 gives 2201010001 and i = 730 gives 2201010002. The amount for i = 1 is (37 - 1000)
        // × 1.25 + 0.01 = -1203.74.
        values << day.toString(QStringLiteral("yyMMdd")) + QString::number(i / 730 + 1).rightJustified(4, QLatin1Char('0'))
               << day.toString(QStringLiteral("yyyy-MM-dd 00:00:00")) << (kind == 4 ? 0.0 : (i * 37 % 2001 - 1000) * 1.25 + (i % 7) * 0.01)
               << (kind == 0 ? QVariant() : QVariant(kind % 2 ? QStringLiteral("R1") : QStringLiteral("R2")))
               << (kind == 0 ? QVariant() : QVariant(kind % 2 ? QStringLiteral("Luz SA") : QStringLiteral("Empresa Uno")))
               << (kind == 3 ? QVariant() : QVariant(1 + i % 4)) << (kind == 3 ? QVariant() : QVariant(QStringLiteral("Concepto %1 ñ").arg(i % 4)))
               << (kind == 1 ? QVariant(QStringLiteral("Factura %1 de «%2»").arg(i).arg(day.month())) : QVariant());
        // Rows go out in multi-row inserts of up to 500 rows, each with 4000 parameters. The last,
        // shorter batch is flushed at i + 1 == count, so 3000 entries take six statements.
        if (rows.size() == 500 || i + 1 == count) {
            database.execute(QStringLiteral("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, ID_REMITENTES, REMITENTESNombre, ID_CONCEPTOS, "
                                            "CONCEPTOSConcepto, CONCEPTOSDetalle) VALUES ") + rows.join(QLatin1Char(',')),
                             values);
            rows.clear();
            values.clear();
        }
    }
}

// The members are initialised in declaration order, so scratch exists before settings. settings
// reaches the database only through the lambda, which reads scratch each time it is called.
struct Company {
    testing::ScratchDatabase scratch;
    script::SqlQueryDataSet settings;
    explicit Company(const testing::BackEnd &backEnd = testing::currentBackEnd())
        : scratch(backEnd, QStringLiteral("reports")),
          settings([this] { return &scratch.database(); })
    {
        testing::loadCompanySchema(scratch.database());
        fillCompany(scratch.database());
        settings.setSqlText(QStringLiteral("SELECT * FROM configuracion"));
    }
    // The caller owns the engine so that a test can inspect the prepared pages afterwards.
    // frxDBDataset1 is the name under which the templates read the company settings.
    QStringList run(const QString &language, const QString &key, ReportEngine &engine)
    {
        engine.loadFromFile(templatePath(language, key));
        engine.bindDataSet(QStringLiteral("frxDBDataset1"), &settings);
        engine.setDefaultConnection([this] { return &scratch.database(); });
        // A failed preparation returns the single line "stopped", so checks on the lines fail
        // visibly instead of reading an unprepared report.
        if (!engine.prepare())
            return {QStringLiteral("stopped")};
        return lines(engine.prepared());
    }
};

} // namespace

class TestDefaultReports : public QObject {
    Q_OBJECT
private slots:
    // The rows come from addBackEndRows. Company picks its back end through currentBackEnd.
    void journalWithMonthTotals_data() { testing::addBackEndRows(); }
    void journalWithMonthTotals()
    {
        Company company;
        ReportEngine engine;
        const QStringList got = company.run(QStringLiteral("Español"), QStringLiteral("30"), engine);
        // Each entry's detail on a line of its own under it; the month totals with their captions.
        const QStringList expected{
            QStringLiteral("Enero 2024"),
            QStringLiteral("05/01/2024|2401050001|Empresa Uno|Nómina|2.000,00"),
            QStringLiteral("10/01/2024|2401100001|Luz SA|Electricidad|-80,50"),
            QStringLiteral("Factura 0042 de enero"),
            QStringLiteral("31/01/2024|2401310001|Alquiler|-700,00"),
            QStringLiteral("Total del mes|Ingresos|2.000,00|Gastos|-780,50|1.219,50"),
            QStringLiteral("Febrero 2024"),
            QStringLiteral("05/02/2024|2402050001|Empresa Uno|Nómina|2.000,00"),
            QStringLiteral("12/02/2024|2402120001|Luz SA|Electricidad|-95,25"),
            QStringLiteral("20/02/2024|2402200001|0,00"),
            QStringLiteral("Ajuste de redondeo"),
            QStringLiteral("Total del mes|Ingresos|2.000,00|Gastos|-95,25|1.904,75"),
            QStringLiteral("Apuntes: 6|Ingresos|4.000,00"),
            QStringLiteral("Gastos|-875,75"),
            QStringLiteral("Saldo|3.124,25"),
            QStringLiteral("Casa Pérez|Página 1 de 1"),
        };
        // The first two lines must be the title and the company name.
        QCOMPARE(got.mid(0, 2), QStringList({QStringLiteral("Diario"), QStringLiteral("Casa Pérez")}));  // the title comes first
        // The January heading must come after the header lines, so it must be found at an index
        // above 0.
        const int first = int(got.indexOf(expected.first()));
        QVERIFY2(first > 0, qPrintable(got.join(QLatin1Char('\n'))));
        // The first twelve expected lines must appear together in this order. The last four (grand
        // totals and footer) are only checked for presence by the loop below.
        QCOMPARE(got.mid(first, expected.size() - 4), expected.mid(0, expected.size() - 4));
        for (const QString &line : expected)
            QVERIFY2(got.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + got.join(QLatin1Char('\n'))));
        // An expense is drawn in red.
        const auto &page = engine.prepared().page(0);
        for (const auto &item : engine.prepared().items(page))
            if (engine.prepared().text(page, item) == QLatin1String("-80,50"))
                QCOMPARE(engine.prepared().style(item.style).textColor, QColor(Qt::red));
    }

    void incomeAndExpensePerMonth_data() { testing::addBackEndRows(); }
    void incomeAndExpensePerMonth()
    {
        Company company;
        ReportEngine engine;
        const QStringList got = company.run(QStringLiteral("Español"), QStringLiteral("10"), engine);
        // This report shows expenses as positive amounts, for example January 780,50. The last
        // line is the chart's month axis.
        for (const QString &line : {QStringLiteral("Enero 2024|2.000,00|780,50|1.219,50"), QStringLiteral("Febrero 2024|2.000,00|95,25|1.904,75"),
                                    QStringLiteral("Total|4.000,00|875,75|3.124,25"), QStringLiteral("01/2024|02/2024")})
            QVERIFY2(got.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + got.join(QLatin1Char('\n'))));
        // The chart: one bar per month and series, the income bars of equal height.
        std::vector<float> heights;
        // Rectangles wider than 10 are taken as chart bars: two months times two series gives
        // four.
        for (const auto &item : engine.prepared().items(engine.prepared().page(0)))
            if (item.kind == report::DisplayItem::Rectangle && item.width > 10)
                heights.push_back(item.height);
        QCOMPARE(heights.size(), size_t(4));
        // The first two bars are the income bars, both for 2000.
        QCOMPARE(heights[0], heights[1]);
        // The first expense bar, January's 780.50, is less than half of the 2000 income bar.
        QVERIFY(heights[2] < heights[0] / 2);
    }

    void incomeAndExpensePerThirdParty_data() { testing::addBackEndRows(); }
    void incomeAndExpensePerThirdParty()
    {
        Company company;
        ReportEngine engine;
        const QStringList got = company.run(QStringLiteral("Español"), QStringLiteral("20"), engine);
        // The test requires Empresa Uno (net 4000), then Sin tercero (net -700), then Luz SA (net
        // -175.75). Sin tercero collects the rent and the zero adjustment, which have no third
        // party.
        const int first = got.indexOf(QStringLiteral("Empresa Uno|4.000,00|0,00|4.000,00"));
        const int second = got.indexOf(QStringLiteral("Sin tercero|0,00|700,00|-700,00"));
        const int third = got.indexOf(QStringLiteral("Luz SA|0,00|175,75|-175,75"));
        QVERIFY2(first >= 0 && second > first && third > second, qPrintable(got.join(QLatin1Char('\n'))));
        QVERIFY(got.contains(QStringLiteral("Total|4.000,00|875,75|3.124,25")));
    }

    // The chart's category names under the axis are shown whole: they wrap within their slot, or
    // read upwards when a word is wider than the slot.
    void thirdPartyChartNamesFit_data()
    {
        QTest::addColumn<QString>("backEnd");
        QTest::addColumn<QString>("longest");
        QTest::addColumn<bool>("turned");
        // Both rows use only the first back end, since the check concerns layout and not the
        // database.
        const QString backEnd = testing::backEnds().first().name;
        QTest::newRow("words that wrap") << backEnd << QStringLiteral("Distribuciones Alimentarias del Norte") << false;
        QTest::newRow("one long word") << backEnd << QStringLiteral("Electrodomésticos-Hermanos-García") << true;
    }
    void thirdPartyChartNamesFit()
    {
        QFETCH(QString, longest);
        QFETCH(bool, turned);
        Company company;
        QStringList names{longest, QStringLiteral("Talleres Mecánicos Rodríguez"), QStringLiteral("Comunidad de Propietarios")};
        // The three new names get entries dated 2024-03-01, with identifiers 2403010000 to
        // 2403010002 and amounts -3000, -3001 and -3002. Only the name column is set.
        for (int i = 0; i < names.size(); ++i)
            company.scratch.database().execute(QStringLiteral("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, REMITENTESNombre) VALUES (?, ?, ?, ?)"),
                                               {QStringLiteral("240301000%1").arg(i), QStringLiteral("2024-03-01 00:00:00"), -3000.0 - i, names.at(i)});
        ReportEngine engine;
        company.run(QStringLiteral("Español"), QStringLiteral("20"), engine);
        const report::PreparedReport &prepared = engine.prepared();
        const report::PreparedPage &page = prepared.page(0);
        QImage device(1, 1, QImage::Format_RGB32);
        // 3780 dots per metre is about 96 dots per inch. The fonts are measured at this fixed
        // resolution instead of the screen's.
        device.setDotsPerMeterX(3780);
        device.setDotsPerMeterY(3780);
        // The two categories from fillCompany must also be labelled in full.
        names << QStringLiteral("Empresa Uno") << QStringLiteral("Sin tercero");
        for (const QString &name : names) {
            bool found = false;
            for (const auto &item : prepared.items(page)) {
                const QString text = prepared.text(page, item);
                const report::ItemStyle &style = prepared.style(item.style);
                if (item.kind != report::DisplayItem::Text || text != name || style.font.pointSizeF() > 8)
                    continue;  // the table under the chart names them too, in the report's own font
                found = true;
                // The labels read upwards only in the row whose long name has no spaces.
                QCOMPARE(style.rotation != 0, turned);
                const QFontMetricsF metrics(style.font, &device);
                if (turned) {
                    // Text that reads upwards runs along the item's height, so its full advance
                    // must fit in that height.
                    QVERIFY2(metrics.horizontalAdvance(text) <= item.height, qPrintable(text));
                    continue;
                }
                // In wrapped labels, each word must fit the width on its own. The whole wrapped
                // block, laid out 4 units narrower than the item, must fit its height.
                for (const QString &word : text.split(QLatin1Char(' ')))
                    QVERIFY2(metrics.horizontalAdvance(word) <= item.width, qPrintable(word));
                QVERIFY2(metrics.boundingRect(QRectF(0, 0, item.width - 4, 1e4), Qt::TextWordWrap, text).height() <= item.height,
                         qPrintable(text));
            }
            // Each name must be found at least once as a chart label.
            QVERIFY2(found, qPrintable(name));
        }
    }

    void budgetByConcept_data() { testing::addBackEndRows(); }
    void budgetByConcept()
    {
        Company company;
        ReportEngine engine;
        const QStringList got = company.run(QStringLiteral("Español"), QStringLiteral("40"), engine);
        // With two months of entries, the average is total / 2 and the yearly figure is average ×
        // 12. Electricidad gives -175.75 / 2 = -87.875, shown as -87,88, and × 12 = -1054.50. The
        // expected balance 3124.25 / 2 = 1562.125 is shown as 1.562,13. The count column counts
        // entries: Gastos has 3, since the adjustment without a concept is left out.
        for (const QString &line : {QStringLiteral("Meses con apuntes: 2"), QStringLiteral("Ingresos"), QStringLiteral("Nómina|2|4.000,00|2.000,00|24.000,00"),
                                    QStringLiteral("Alquiler|1|-700,00|-350,00|-4.200,00"), QStringLiteral("Electricidad|2|-175,75|-87,88|-1.054,50"),
                                    QStringLiteral("Seguro|0|0,00|0,00|0,00"), QStringLiteral("Total Gastos|3|-875,75|-437,88|-5.254,50"),
                                    QStringLiteral("Saldo previsto|3.124,25|1.562,13|18.745,50")})
            QVERIFY2(got.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + got.join(QLatin1Char('\n'))));
        // Income comes before expenses, whatever order the engine's collation gives "+" and "-".
        const qsizetype expenses = got.indexOf(QStringLiteral("Gastos"));
        // The first "Ingresos" is the income heading. Income's heading, rows and total must all
        // come before the "Gastos" heading and the expense rows.
        QVERIFY2(got.indexOf(QStringLiteral("Ingresos")) < got.indexOf(QStringLiteral("Nómina|2|4.000,00|2.000,00|24.000,00"))
                     && got.indexOf(QStringLiteral("Total Ingresos|2|4.000,00|2.000,00|24.000,00")) < expenses
                     && expenses < got.indexOf(QStringLiteral("Alquiler|1|-700,00|-350,00|-4.200,00")),
                 qPrintable(got.join(QLatin1Char('\n'))));
    }

    // The delivered reports over a few thousand entries make the same pages with the same texts on
    // MariaDB as on SQLite; on both, the template queries' rows arrive from another thread in
    // pieces, typed as each engine's driver types them.
    void defaultReportsAreTheSameOnBothEngines()
    {
        // The QSKIP message names the environment variable that enables the second back end.
        if (testing::backEnds().size() < 2)
            QSKIP("no MariaDB server (PARVELA_TEST_MARIADB)");
        const QStringList keys{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40")};
        QList<QList<QStringList>> reports;
        QList<QList<int>> pageCounts;
        // Each back end gets a fresh company with 3000 extra entries, and each report is prepared
        // by a new engine.
        for (const testing::BackEnd &backEnd : testing::backEnds()) {
            Company company(backEnd);
            addManyEntries(company.scratch.database(), 3000);
            reports.append(QList<QStringList>());
            pageCounts.append(QList<int>());
            for (const QString &key : keys) {
                ReportEngine engine;
                reports.last() << company.run(QStringLiteral("Español"), key, engine);
                pageCounts.last() << engine.prepared().pageCount();
            }
        }
        // Index 2 is the journal (report 30). More than 20 pages on the first back end makes the
        // comparison cover many page breaks.
        QVERIFY(pageCounts.first().at(2) > 20);
        for (int k = 0; k < keys.size(); ++k) {
            // With two back ends, last and first are the two engines, compared page count first
            // and then line by line.
            QCOMPARE(pageCounts.last().at(k), pageCounts.first().at(k));
            QCOMPARE(reports.last().at(k), reports.first().at(k));
        }
    }

    // Template queries read their rows as the report reaches them; counting, going to the end and
    // stepping back see every row all the same.
    void queriesReadRowsOnDemand_data() { testing::addBackEndRows(); }
    void queriesReadRowsOnDemand()
    {
        testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("ondemand"));
        scratch.database().execute(QStringLiteral("CREATE TABLE N (V INTEGER)"));
        // The 1000 inserts run inside one transaction.
        scratch.database().beginTransaction();
        for (int i = 1; i <= 1000; ++i)
            scratch.database().execute(QStringLiteral("INSERT INTO N (V) VALUES (?)"), {i});
        scratch.database().commit();
        auto open = [&] {
            auto query = std::make_unique<script::SqlQueryDataSet>([&] { return &scratch.database(); });
            query->setSqlText(QStringLiteral("SELECT V FROM N ORDER BY V"));
            query->setFetchOnDemand(true);
            query->open();
            return query;
        };
        auto walked = open();
        int count = 0;
        qint64 sum = 0;
        for (walked->first(); !walked->eof(); walked->next()) {
            ++count;
            sum += walked->fieldValue(0).toLongLong();
        }
        QCOMPARE(count, 1000);
        // The sum 1 + 2 + … + 1000 is 500500, so every row was read exactly once.
        QCOMPARE(sum, 500500);
        // After the walk has reached eof, prior is expected to land on 999, one before the last
        // row.
        walked->prior();
        QCOMPARE(walked->fieldValue(0).toInt(), 999);
        auto counted = open();
        // Opening positions on the first row without a call to first().
        QCOMPARE(counted->fieldValue(0).toInt(), 1);
        // recordCount must read the unread rest to report all 1000 rows. last then reaches row
        // 1000.
        QCOMPARE(counted->recordCount(), 1000);
        counted->last();
        QCOMPARE(counted->fieldValue(0).toInt(), 1000);
        auto closed = open();
        closed->next();
        // Row 2 is read but 998 rows stay unread. Reopening must start over and still count 1000.
        closed->close();  // an unread rest is let go
        closed->open();
        QCOMPARE(closed->recordCount(), 1000);
    }

    // Rows read on demand hold the values a whole read gives, as scripts and reports read them,
    // whatever the column's type (they come from another connection; on MariaDB as text the
    // server sends: an INT is a 64-bit number there and a DATE a date at midnight; on SQLite each
    // value keeps its own type, also where a column's values differ in type from row to row).
    void onDemandRowsHoldTheValuesOfAWholeRead_data() { testing::addBackEndRows(); }
    void onDemandRowsHoldTheValuesOfAWholeRead()
    {
        testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("types"));
        db::Database &database = scratch.database();
        database.execute(QStringLiteral("CREATE TABLE T (K INTEGER, Flag TINYINT(1), Big BIGINT, Day DATE, Moment DATETIME, "
                                        "Price DECIMAL(10,2), Ratio DOUBLE, Name VARCHAR(20), Note TEXT, Raw BLOB)"));
        // The blob is built with an explicit length of 3, so its embedded zero byte is kept.
        database.execute(QStringLiteral("INSERT INTO T VALUES (1, 1, 9007199254740993, '2024-02-29', '2024-02-29 13:45:10', 12.5, -0.1, "
                                        "'Año', 'línea\nsegunda', ?)"), {QByteArray("\x00\x01z", 3)});
        // The second row is NULL in every column but K and Flag, so null handling is compared for
        // each type.
        database.execute(QStringLiteral("INSERT INTO T VALUES (2, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
        const auto read = [&](bool onDemand) {
            script::SqlQueryDataSet query([&] { return &database; });
            // For K = 1 the CASE column is 7 and for K = 2 it is 2.5, so its values differ in type
            // from row to row.
            query.setSqlText(QStringLiteral("SELECT T.*, COUNT(*) OVER () AS Total, SUBSTR(Name, 1, 2) AS Part, "
                                           "CASE K WHEN 1 THEN 7 ELSE 2.5 END AS Mixed FROM T ORDER BY K"));
            query.setFetchOnDemand(onDemand);
            query.open();
            QList<QVariantList> rows;
            for (query.first(); !query.eof(); query.next()) {
                QVariantList row;
                for (int i = 0; i < query.fieldCount(); ++i)
                    row << query.fieldValue(i);
                rows << row;
            }
            return rows;
        };
        const QList<QVariantList> whole = read(false);
        const QList<QVariantList> onDemand = read(true);
        QCOMPARE(onDemand.size(), 2);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(onDemand[r].size(), whole[r].size());
            for (int c = 0; c < whole[r].size(); ++c) {
                // Each value is compared through script::Value by type and text, then by
                // null-ness. Byte arrays are also compared exactly.
                const script::Value expected = script::Value::fromVariant(whole[r][c]);
                const script::Value got = script::Value::fromVariant(onDemand[r][c]);
                const QString where = QStringLiteral("row %1 column %2: %3 / %4").arg(r).arg(c).arg(expected.toString(), got.toString());
                QVERIFY2(got.type() == expected.type() && got.toString() == expected.toString(), qPrintable(where));
                QVERIFY2(onDemand[r][c].isNull() == whole[r][c].isNull(), qPrintable(where));
                if (!whole[r][c].isNull() && whole[r][c].typeId() == QMetaType::QByteArray)
                    QCOMPARE(onDemand[r][c].toByteArray(), whole[r][c].toByteArray());
            }
        }
    }

    void everyLanguagePrepares()
    {
        // Only the first back end is used, since only the templates differ between languages.
        testing::ScratchDatabase scratch(testing::backEnds().first(), QStringLiteral("languages"));
        testing::loadCompanySchema(scratch.database());
        fillCompany(scratch.database());
        // Each subfolder of INFORMES/Modelos is one language, and seven are expected.
        const QStringList languages = QDir(QDir(testing::dataFolder()).filePath(QStringLiteral("INFORMES/Modelos"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(languages.size(), 7);
        script::SqlQueryDataSet settings([&] { return &scratch.database(); });
        settings.setSqlText(QStringLiteral("SELECT * FROM configuracion"));
        // Four templates per language make 28 preparations, each with at least one page.
        for (const QString &language : languages) {
            for (const QString &key : {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40")}) {
                ReportEngine engine;
                engine.loadFromFile(templatePath(language, key));
                engine.bindDataSet(QStringLiteral("frxDBDataset1"), &settings);
                engine.setDefaultConnection([&] { return &scratch.database(); });
                QVERIFY(engine.prepare());
                QVERIFY(engine.prepared().pageCount() >= 1);
            }
        }
        // The English journal must show translated texts, both the month heading and the title.
        ReportEngine english;
        english.loadFromFile(templatePath(QStringLiteral("English"), QStringLiteral("30")));
        english.bindDataSet(QStringLiteral("frxDBDataset1"), &settings);
        english.setDefaultConnection([&] { return &scratch.database(); });
        QVERIFY(english.prepare());
        const QStringList texts = english.prepared().allTexts();
        QVERIFY(texts.contains(QStringLiteral("January 2024")));
        QVERIFY(texts.contains(QStringLiteral("Journal")));
    }
};

QTEST_MAIN(TestDefaultReports)
#include "tst_defaultreports.moc"
