// Setting up one run of a report: its objects for the script, its data sets, its script and its
// queries.
#include "platform/report/ReportDialogPage.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportItemObject.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TemplateXml.h"
#include "platform/script/DataSetAdapter.h"
#include "platform/script/MemoryDataSet.h"
#include "platform/script/Script.h"
#include "platform/script/SqlQueryDataSet.h"
#include "platform/script/StandardLibrary.h"
#include "platform/text/Translate.h"

#include <QRegularExpression>

namespace parvela::report {

using script::Value;

// m_out refers to the engine's prepared report, so the layout fills the engine's own pages.
LayoutRun::LayoutRun(ReportEngine &engine, const ReportDef &def)
    : m_engine(engine), m_def(def), m_out(engine.m_prepared), m_measure(1, 1, QImage::Format_RGB32)
{
    // 3780 dots per metre is 96 per inch (3780 × 0.0254 ≈ 96), the report pixel's resolution, for
    // this one-pixel image.
    m_measure.setDotsPerMeterX(3780);
    m_measure.setDotsPerMeterY(3780);
}

LayoutRun::~LayoutRun() = default;

namespace {
const QRegularExpression &aggregateCall()
{
    // The lookbehind skips names that only end in an aggregate or follow a dot, such as "MYSUM("
    // or "ds.Max(". Case and spaces before the parenthesis do not matter.
    static const QRegularExpression re(QStringLiteral(R"((?<![\w.])(SUM|AVG|MIN|MAX|COUNT)\s*\()"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Walks an expression from start, calling visit(i, depth) for each character that is outside
// quoted texts and "<ds."Field">" references, with the depth of parentheses before it; visit
// returns false to stop there. Returns where it stopped, or -1 at the end of the text.
int scanExpression(const QString &text, int start, const std::function<bool(int, int)> &visit)
{
    static const QRegularExpression reference(QStringLiteral(R"re(<[A-Za-z_][\w ]*(\."[^"]*")?>)re"));
    int depth = 0;
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A quoted text is skipped whole, so "')'" does not close anything. A quote that is never
        // closed ends the scan with -1.
        if (c == QLatin1Char('\'')) {
            const int end = int(text.indexOf(c, i + 1));
            if (end < 0)
                return -1;
            i = end;
            continue;
        }
        if (c == QLatin1Char('<')) {
            // The match is anchored at i, so only a reference that starts at this '<' is skipped;
            // any other '<' is visited as a plain character.
            const auto match = reference.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (match.hasMatch()) {
                i = int(match.capturedEnd()) - 1;
                continue;
            }
        }
        // The depth drops before the visit, so a ')' is seen at the same depth as its own '('.
        if (c == QLatin1Char(')'))
            --depth;
        if (!visit(i, depth))
            return i;
        if (c == QLatin1Char('('))
            ++depth;
    }
    return -1;
}

// The index of the ")" closing the "(" at open.
int closingParen(const QString &text, int open)
{
    // For "SUM(a,(b))" with open 3, the inner ")" is visited at depth 1 and the last one at depth
    // 0, so this returns 9.
    return scanExpression(text, open, [&](int i, int depth) { return !(depth == 0 && text.at(i) == QLatin1Char(')')); });
}

// The arguments between the commas outside parentheses, quotes and references.
QStringList splitArguments(const QString &text)
{
    QStringList parts;
    int start = 0;
    scanExpression(text, 0, [&](int i, int depth) {
        if (depth == 0 && text.at(i) == QLatin1Char(',')) {
            parts << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
        return true;
    });
    // The last part is always added, so an empty text gives one empty argument, and "a, b" gives
    // "a" and "b".
    parts << text.mid(start).trimmed();
    return parts;
}
} // namespace

void LayoutRun::makeObjects()
{
    // Dialog pages get script objects, and so do their children whose names start with "Tfrx", in
    // any case.
    for (const TemplateNode *dialog : m_def.dialogPages) {
        m_objects.insert(dialog, new ReportItemObject(*dialog, &m_objectOwner));
        for (const TemplateNode &control : dialog->children)
            if (control.name.startsWith(QLatin1String("Tfrx"), Qt::CaseInsensitive))
                m_objects.insert(&control, new ReportItemObject(control, &m_objectOwner));
    }
    for (const PageDef &page : m_def.pages) {
        for (const BandDef &band : page.bands) {
            // Bands are keyed by lower-case name; a repeated name replaces the earlier entry.
            m_bandsByName.insert(band.name.toLower(), &band);
            auto *bandObject = new ReportItemObject(*band.node, &m_objectOwner);
            m_objects.insert(band.node, bandObject);
            for (const ViewDef &view : band.views) {
                auto *object = new ReportItemObject(*view.node, &m_objectOwner);
                m_objects.insert(view.node, object);
                // Aggregates are rewritten as each memo is made, before buildScript compiles
                // anything.
                rewriteAggregates(*band.node, *object);
            }
        }
    }
}

// "SUM(<ds."Importe">, MasterData1)" inside a memo's expressions becomes a reference to a running
// total that the layout keeps over the rows of that band.
void LayoutRun::rewriteAggregates(const TemplateNode &band, ReportItemObject &memo)
{
    QString text = memo.text;
    int from = 0;
    for (;;) {
        const auto match = aggregateCall().match(text, from);
        if (!match.hasMatch())
            break;
        // The match ends with the "(", so open is its index.
        const int open = int(match.capturedEnd()) - 1;
        const int close = closingParen(text, open);
        // An unbalanced call leaves that call and the rest of the text as they are.
        if (close < 0)
            break;
        const QStringList args = splitArguments(text.mid(open + 1, close - open - 1));
        Aggregate aggregate;
        aggregate.function = match.captured(1).toUpper();
        aggregate.ownerBand = &band;
        if (aggregate.function == QLatin1String("COUNT")) {
            // COUNT takes the band as its first argument, the others take an expression and then
            // the band; a missing argument becomes an empty string.
            aggregate.dataBand = args.value(0);
        } else {
            aggregate.expression = args.value(0);
            aggregate.dataBand = args.value(1);
        }
        // Numbers are shared by every memo in the run: the third aggregate found anywhere becomes
        // "<Agg#2>".
        const QString reference = QStringLiteral("<Agg#%1>").arg(m_aggregates.size());
        m_aggregates.push_back(aggregate);
        text.replace(match.capturedStart(), close + 1 - match.capturedStart(), reference);
        // The search resumes after the reference, so an aggregate nested in the arguments stays
        // inside the outer call's expression.
        from = int(match.capturedStart()) + reference.size();
    }
    memo.text = text;
}

Value LayoutRun::Aggregate::result() const
{
    // COUNT gives its count even when it is 0; the others give 0.0 when no row was counted.
    if (function == QLatin1String("COUNT"))
        return Value(count);
    if (count == 0)
        return Value(0.0);
    if (function == QLatin1String("AVG"))
        return Value(sum / double(count));
    if (function == QLatin1String("MIN"))
        return Value(min);
    if (function == QLatin1String("MAX"))
        return Value(max);
    // SUM ends up here.
    return Value(sum);
}

namespace {

QStringList fieldNames(const script::DataSetAdapter &source)
{
    QStringList fields;
    for (int i = 0; i < source.fieldCount(); ++i)
        fields << source.fieldName(i);
    return fields;
}

// The rows of a data set through its cursor, which is put back on the row it was on.
std::vector<QVariantList> readThroughCursor(script::DataSetAdapter &source)
{
    std::vector<QVariantList> rows;
    const bool atEnd = source.eof();
    qint64 position = 0;
    // Counts how many steps back to the start the cursor is, so the same row can be found again.
    if (!atEnd)
        for (; !source.bof(); source.prior())
            ++position;
    // Reads every row from the first, whatever the cursor's position was.
    for (source.first(); !source.eof(); source.next()) {
        QVariantList row;
        for (int i = 0; i < source.fieldCount(); ++i)
            row << source.fieldValue(i);
        rows.push_back(row);
    }
    // Goes forward from the first row position - 1 times; a cursor that began at the end is left
    // at the end by the loop.
    if (!atEnd) {
        source.first();
        for (qint64 i = 1; i < position; ++i)
            source.next();
    }
    return rows;
}

} // namespace

// The bound data sets are read from a copy, so the caller's cursor stays where it is. A data set
// held in memory is copied whole without moving its cursor: its rows' values are shared, so a
// large one costs the window no more than a few milliseconds.
void LayoutRun::makeDataSets()
{
    // Each bound data set is copied into a MemoryDataSet under the same key.
    for (auto it = m_engine.m_bound.constBegin(); it != m_engine.m_bound.constEnd(); ++it) {
        script::DataSetAdapter *source = it.value();
        // A null entry is skipped, so no data set exists under its name.
        if (!source)
            continue;
        auto copy = std::make_unique<script::MemoryDataSet>();
        copy->setObjectName(it.key());
        // A closed data set is opened for the copy and closed again.
        const bool wasOpen = source->isActive();
        if (!wasOpen)
            source->open();
        QStringList fields = fieldNames(*source);
        std::vector<QVariantList> rows;
        // A source that still is not active after open gives a copy with its fields and no rows.
        if (auto *memory = qobject_cast<script::MemoryDataSet *>(source); memory && source->isActive()) {
            memory->post();  // a pending edit is posted first, as moving the cursor would
            rows = memory->allRows();
        } else if (source->isActive()) {
            rows = readThroughCursor(*source);
        }
        if (!wasOpen)
            source->close();
        copy->setData(fields, std::move(rows));
        m_dataSets.insert(it.key(), copy.get());
        m_ownedDataSets.push_back(std::move(copy));
    }
    for (const QueryDef &query : m_def.queries) {
        auto connection = m_engine.m_connection;
        // The database is fetched only when the query needs it, so a report without queries runs
        // with no connection. A missing one is thrown as a ReportError then.
        auto sql = std::make_unique<script::SqlQueryDataSet>([connection]() -> db::Database * {
            db::Database *database = connection ? connection() : nullptr;
            if (!database)
                throw ReportError(text::translate(QStringLiteral("El informe no tiene conexión con la base de datos.")));
            return database;
        });
        sql->setObjectName(query.name);
        sql->setSqlText(query.sql);
        sql->setFetchOnDemand(true);  // the first page need not wait for the last row
        sql->setRowWait([this] { return waitForRows(); });
        // Stored in lower case, so dataSet finds it whatever case a template uses.
        m_dataSets.insert(query.name.toLower(), sql.get());
        m_ownedDataSets.push_back(std::move(sql));
    }
}

script::DataSetAdapter *LayoutRun::dataSet(const QString &name) const
{
    return m_dataSets.value(name.toLower());
}

void LayoutRun::buildScript()
{
    // The engine's own unit, when set, takes the place of the standard unit as the parent.
    m_unit = std::make_unique<script::ScriptUnit>(m_engine.m_scriptParent ? m_engine.m_scriptParent : &script::standardUnit());
    registerReportClasses(*m_unit);
    // The report's variables as scripts set and read them: Set('Name', value), Get('Name').
    m_unit->addRoutine(QStringLiteral("Set"), 2, 2, [this](script::Args &a) {
        m_variables.insert(a[0].toString().toLower(), a[1]);
        return Value();
    }, 0, false);
    m_unit->addRoutine(QStringLiteral("Get"), 1, 1, [this](script::Args &a) {
        Value value;
        // An unknown name leaves value as the empty Value.
        reportVariable(a[0].toString(), value);
        return value;
    });
    m_script = std::make_unique<script::Script>(m_unit.get());
    QString text = m_def.script;
    // An empty script becomes an empty main block, so it compiles and runMain does nothing.
    if (text.trimmed().isEmpty())
        text = QStringLiteral("begin\nend.");
    m_script->setText(text);
    m_script->setReportReferences(true);
    // Data sets and named objects become objects the script can reach by name.
    for (auto it = m_dataSets.constBegin(); it != m_dataSets.constEnd(); ++it)
        m_script->addObject(it.value()->objectName(), it.value());
    for (ReportItemObject *object : std::as_const(m_objects))
        if (!object->objectName().isEmpty())
            m_script->addObject(object->objectName(), object);
    // Compile errors are thrown here as ReportError, outside run's try, with the template's file
    // name.
    if (!m_script->compile())
        throw ReportError(text::translate(QStringLiteral("El guion del informe %1 tiene un error: %2"))
                              .arg(m_engine.m_fileName, m_script->error().fullText()));
    m_script->setInstructionBudget(m_engine.m_budget);
    m_script->setReportVariableLookup([this](const QString &name, Value &value) { return reportVariable(name, value); });
}

// The value of "<Name>" in a report text: the built-ins, the running totals, what the script set,
// then the template's variables (expressions).
bool LayoutRun::reportVariable(const QString &name, Value &value)
{
    const QString key = name.toLower();
    if (key == QLatin1String("page#") || key == QLatin1String("page")) {
        value = Value(qint64(m_pageNumber));
    } else if (key == QLatin1String("totalpages#") || key == QLatin1String("totalpages")) {
        // Before a page count is known this gives the text PreparedReport::totalPagesMark. In a
        // double pass, the second pass gets the count from the first.
        value = m_totalPages > 0 ? Value(qint64(m_totalPages)) : Value(QString(PreparedReport::totalPagesMark));
    } else if (key == QLatin1String("line#") || key == QLatin1String("line")) {
        value = Value(m_line);
    } else if (key == QLatin1String("value")) {
        value = m_memoValue;
    } else if (key.startsWith(QLatin1String("agg#"))) {
        // "agg#3" gives index 3; an index past the aggregates makes the name unknown.
        const size_t index = size_t(key.mid(4).toInt());
        if (index >= m_aggregates.size())
            return false;
        value = m_aggregates[index].result();
    } else if (const auto set = m_variables.constFind(key); set != m_variables.constEnd()) {
        value = *set;
    } else {
        // Template variables are evaluated again on each lookup, and a value set by the script
        // comes first. An empty expression gives an empty string.
        for (const auto &variable : m_def.variables) {
            if (variable.first.compare(name, Qt::CaseInsensitive) == 0) {
                value = variable.second.trimmed().isEmpty() ? Value(QString()) : m_script->evaluate(variable.second);
                return true;
            }
        }
        return false;
    }
    return true;
}

void LayoutRun::openQuery(const QueryDef &query)
{
    auto *sql = static_cast<script::SqlQueryDataSet *>(dataSet(query.name));
    for (const QueryParameter &parameter : query.parameters) {
        // A parameter without an expression uses its fixed value.
        const Value value = parameter.expression.trimmed().isEmpty() ? Value(parameter.value) : evaluate(parameter.expression);
        sql->setParameter(parameter.name, value.toVariant());
    }
    // An active query is left as it is, which is why reopenDetailQuery closes it first.
    if (!sql->isActive())
        sql->open();
}

void LayoutRun::openQueries()
{
    for (const QueryDef &query : m_def.queries)
        openQuery(query);
}

void LayoutRun::reopenDetailQuery(const QString &name)
{
    for (const QueryDef &query : m_def.queries) {
        // Only queries with parameters are reopened; the name matches in any case.
        if (query.name.compare(name, Qt::CaseInsensitive) == 0 && !query.parameters.empty()) {
            dataSet(query.name)->close();
            openQuery(query);
        }
    }
}

bool LayoutRun::runDialogs()
{
    const auto objectOf = [this](const TemplateNode &node) { return m_objects.value(&node); };
    for (const TemplateNode *dialog : m_def.dialogPages) {
        // The engine's dialog runner, when set, takes the place of showDialogPage; both get the
        // lookup from node to object.
        const bool accepted = m_engine.m_dialogRunner ? m_engine.m_dialogRunner(*dialog, objectOf) : showDialogPage(*dialog, objectOf);
        // The first rejected page ends the run, and later dialog pages are not shown.
        if (!accepted)
            return false;
    }
    return true;
}

bool LayoutRun::run()
{
    // The order matters: memos must hold their aggregate references and the data sets must exist
    // before buildScript registers them and compiles.
    makeObjects();
    makeDataSets();
    buildScript();
    try {
        // The main block runs once, before the dialogs, not on each pass.
        m_script->runMain();
        if (!runDialogs())
            return false;
        // Sent only after the dialogs, so a progress window watching it appears once layout
        // begins.
        emit m_engine.layoutStarted();
        // Queries open after the dialogs, so their parameters can use what was entered.
        openQueries();
        const int passes = m_def.doublePass ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            // With two passes the first only counts; one pass never counts.
            m_counting = pass + 1 < passes;
            // Each pass starts from empty output with the script's variables and the running
            // totals reset, so the second pass does not add to the first.
            m_out.clear();
            m_pageNumber = 0;
            m_lastTexts.clear();
            m_variables.clear();
            for (Aggregate &aggregate : m_aggregates)
                aggregate.reset();
            for (const PageDef &page : m_def.pages) {
                // A stop is checked before each page, not within one.
                if (m_engine.m_stopped)
                    return false;
                layoutPage(page);
            }
            // After the first of two passes this gives the second pass its real total.
            m_totalPages = m_out.pageCount();
        }
    } catch (const script::ScriptError &error) {
        throw ReportError(text::translate(QStringLiteral("El informe %1 no se puede preparar: %2"))
                              .arg(m_engine.m_fileName, error.fullText()));
    }
    // A stop during the last page still makes the run return false.
    return !m_engine.m_stopped;
}

} // namespace parvela::report
