/*
 * Builds the program's global script unit on top of the standard unit. It registers the
 * script-visible classes and the "qv" function signatures, each bound to its implementation, and
 * creates the data module's query objects. The unit is a function-local static, and the long-run
 * watch is installed on it on first access. CreateScriptQueries makes the query objects that
 * RegisterScriptApi then adds to the unit by name.
 */
#include "core/ScriptApi.h"

#include "core/DataModuleMain.h"
#include "core/QvScriptFunctions.h"
#include "core/ScriptRunWatch.h"
#include "platform/script/SqlQueryDataSet.h"
#include "platform/script/StandardLibrary.h"

#include <QObject>

using parvela::script::Args;
using parvela::script::ScriptUnit;
using parvela::script::Value;

ScriptUnit &GlobalScriptUnit()
{
    // The standard unit is passed as the parent, so scripts see the standard library alongside the
    // functions registered here.
    static ScriptUnit unit(&parvela::script::standardUnit());
    // Initialising the static bool runs InstallScriptRunWatch exactly once, on the first call,
    // under C++'s rules for initialising local statics.
    static const bool watched = (InstallScriptRunWatch(unit), true);
    Q_UNUSED(watched);
    return unit;
}

namespace {
void registerClasses(ScriptUnit &unit)
{
    // Each call registers a class name together with the name of its ancestor.
    unit.addClass(QStringLiteral("TCustomClientDataSet"), QStringLiteral("TDataSet"));
    unit.addClass(QStringLiteral("TClientDataSet"), QStringLiteral("TCustomClientDataSet"));
    // These two name each other as ancestors; member look-up stops when the names go round.
    unit.addClass(QStringLiteral("TADCustomConnection"), QStringLiteral("TADConnection"));
    unit.addClass(QStringLiteral("TADConnection"), QStringLiteral("TADCustomConnection"));
}

void registerFunctions(ScriptUnit &unit)
{
    // Each declaration string gives the script-side name and parameters. Its lambda reads the
    // arguments by position and converts each one to the type the implementation takes.
    unit.addFunction(QStringLiteral("function qvRound(dValue: double; nDigits: integer = 2): double"),
                     [](Args &a) { return ScriptRound(a[0].toDouble(), a[1].toInt()); });
    unit.addFunction(QStringLiteral("function qvReplace(s, t, r: string): string"),
                     [](Args &a) { return ScriptReplace(a[0].toString(), a[1].toString(), a[2].toString()); });
    unit.addFunction(QStringLiteral("function qvLocalize(sValue: string): string"),
                     [](Args &a) { return ScriptLocalize(a[0].toString()); });
    unit.addFunction(QStringLiteral("function qvMsg(sValue: string; nType, nButtons: integer): integer"),
                     [](Args &a) { return ScriptMsg(a[0].toString(), a[1].toInt(), a[2].toInt()); });
    unit.addFunction(QStringLiteral("function qvAlert(c, t: string; nImg: integer = 0): string"),
                     [](Args &a) { return ScriptAlert(a[0].toString(), a[1].toString(), a[2].toInt()); });
    unit.addFunction(QStringLiteral("function qvGetNextDataBaseId(sTable, sField, sContains: string): string"),
                     [](Args &a) { return ScriptGetNextDataBaseId(a[0].toString(), a[1].toString(), a[2].toString()); });
    // Object parameters pass the whole Value, and the implementation converts it to an object
    // itself.
    unit.addFunction(QStringLiteral("function qvFindComponent(sObject: TComponent; sComponent: string): TComponent"),
                     [](Args &a) { return ScriptFindComponent(a[0], a[1].toString()); });
    unit.addFunction(QStringLiteral("function qvFileExists(sValue: string): boolean"),
                     [](Args &a) { return ScriptFileExists(a[0].toString()); });
    unit.addFunction(QStringLiteral("function qvGetCurrentValue(sFormList: TForm; sField: string): string"),
                     [](Args &a) { return ScriptGetCurrentValue(a[0], a[1].toString()); });
    unit.addFunction(QStringLiteral("function qvGetXMLData(pDS: TDataSet; sXML: string): string"),
                     [](Args &a) { return ScriptGetXMLData(a[0], a[1].toString()); });
    unit.addFunction(QStringLiteral("function qvIncDate(dt: TDateTime; sInc: string; nInc: integer): TDateTime"),
                     [](Args &a) { return ScriptIncDate(a[0].toDouble(), a[1].toString(), a[2].toInt()); });
}
} // namespace

void RegisterScriptApi(const QList<QObject *> &queries)
{
    ScriptUnit &unit = GlobalScriptUnit();
    registerClasses(unit);
    registerFunctions(unit);
    // Each query is registered under its object name, so objectName must already be set, as
    // CreateScriptQueries does.
    for (QObject *query : queries)
        unit.addObject(query->objectName(), query);
}

QList<QObject *> CreateScriptQueries(TDataModuleMain &module)
{
    QList<QObject *> queries;
    for (const QString &name : TDataModuleMain::queryNames()) {
        // The module is the query's QObject parent and owns it. The connection is looked up at
        // each use, through a lambda that captures the module by reference.
        auto *query = new parvela::script::SqlQueryDataSet([&module] { return module.connection(); }, &module);
        query->setObjectName(name);
        // The default SQL is also fetched by name at use time rather than copied now.
        query->setDefaultSql([&module, name] { return module.querySql(name); });
        queries << query;
    }
    return queries;
}
