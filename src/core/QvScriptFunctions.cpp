/*
 * Implements the "qv" functions that scripts call. Each function takes arguments already converted
 * to its parameter types and returns a script Value. A function that cannot find the object it
 * needs, or cannot build a valid date, throws a ScriptError instead. The notes pad and the plain
 * message box go through the process-wide scriptDialogs hook, so they can be replaced. The other
 * functions hand their work to rounding, localization, key generation, the alert window manager,
 * the list-window reader and data-set adapters.
 */
#include "core/QvScriptFunctions.h"

#include "core/DataModuleMain.h"
#include "platform/text/DecimalRounding.h"
#include "core/KeyGeneration.h"
#include "core/ListWindowValues.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/FormMainHelpers.h"
#include "core/ScriptApi.h"
#include "platform/ui/AlertWindow.h"
#include "platform/script/DataSetAdapter.h"
#include "platform/script/ScriptDates.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptError.h"
#include "platform/script/StandardLibrary.h"
#include "platform/text/PathResolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

using parvela::script::ScriptError;
using parvela::script::Value;
using parvela::script::scriptMessage;

// The hook is a function-local static, created on the first call and shared by every caller after
// that. Its default notes window shows the text in an information dialog with an OK button. Its
// default plain message is a message box titled with the application name.
parvela::system::ProcessHook<ScriptDialogs> &scriptDialogs()
{
    static parvela::system::ProcessHook<ScriptDialogs> dialogs(ScriptDialogs{
        // The shell puts the notes pad here; without it the text still reaches the person.
        [](const QString &text) { ShowMessageDlg(text, QMessageBox::Information, QMessageBox::Ok); },
        [](const QString &text) { ShowMessageBox(text, QCoreApplication::applicationName(), 0); },
    });
    return dialogs;
}

Value ScriptRound(double value, qint64 digits)
{
    // The digit count is clamped to -300..300 before it is narrowed to int, so a huge request such
    // as 10^12 digits rounds to 300 digits instead of overflowing.
    return Value(RoundDecimal(value, int(std::clamp<qint64>(digits, -300, 300))));
}

Value ScriptReplace(const QString &s, const QString &t, const QString &r)
{
    // An empty search string returns s unchanged, so an empty pattern never reaches
    // QString::replace.
    if (t.isEmpty())
        return Value(s);
    QString result = s;
    result.replace(t, r, Qt::CaseSensitive);
    return Value(result);
}

Value ScriptLocalize(const QString &value)
{
    return Value(LocalizeText(value));
}

Value ScriptMsg(const QString &value, qint64 type, qint64)
{
    // The PersonWait object lives for the whole call, including the time the dialog waits for the
    // person's answer.
    const parvela::script::PersonWait waitingForTheAnswer;
    if (type == 0) {
        const int answer = ShowMessageDlg(value, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No);
        // Yes becomes 6; No, or closing the dialog, becomes 7.
        return Value(qint64(answer == QMessageBox::Yes ? 6 : 7));
    }
    // Type -1 sends the text to the replaceable notes window and returns 0. Any other type shows
    // nothing and returns an empty Value. The buttons argument is never read.
    if (type == -1) {
        scriptDialogs().function().notesWindow(value);
        return Value(qint64(0));
    }
    return Value();
}

// The alert windows carry no picture of their own, so the image number has nothing to choose.
Value ScriptAlert(const QString &caption, const QString &text, qint64)
{
    // qvAlert depends on the global data module, which owns the alert window manager, and throws
    // while that module is null.
    if (!DataModuleMain)
        throw ScriptError(scriptMessage("qvAlert necesita el módulo de datos"));
    DataModuleMain->dxAlertWindowManager()->show(caption, text);
    return Value();
}

Value ScriptGetNextDataBaseId(const QString &table, const QString &field, const QString &contains)
{
    return Value(NextKeyValue(table, field, contains, nullptr));
}

Value ScriptFindComponent(const Value &owner, const QString &name)
{
    QObject *object = owner.toObject();
    return GlobalScriptUnit().wrap(parvela::script::findComponentByName(object, name));
}

Value ScriptFileExists(const QString &path)
{
    if (path.isEmpty())
        return Value(false);
    // A relative path is resolved against the process's current directory. Only a regular file
    // counts as existing, so a directory gives false.
    return Value(QFileInfo(parvela::text::resolvePath(QDir::currentPath(), path)).isFile());
}

Value ScriptGetCurrentValue(const Value &formList, const QString &field)
{
    QObject *object = formList.toObject();
    auto *window = qobject_cast<QWidget *>(object);
    const ListWindowValueReader reader = ListWindowValueReaderHook().function();
    // The object must be a QWidget whose meta-object inherits the class named TQvDBFormList, and a
    // value reader must be installed in the hook. If any of these is missing, the call throws.
    if (!window || !window->inherits("TQvDBFormList") || !reader)
        throw ScriptError(scriptMessage("qvGetCurrentValue necesita una ventana de lista"));
    return Value::fromVariant(reader(window, field));
}

Value ScriptGetXMLData(const Value &dataSet, const QString &xml)
{
    auto *adapter = qobject_cast<parvela::script::DataSetAdapter *>(dataSet.toObject());
    // Only a DataSetAdapter that reports XML data is accepted; any other object throws.
    if (!adapter || !adapter->hasXmlData())
        throw ScriptError(scriptMessage("qvGetXMLData necesita un TClientDataSet"));
    // The XML is loaded first, and the data set's XML is then read back, so the result is what the
    // data set holds after loading.
    adapter->setXmlData(xml);
    return Value(adapter->xmlData());
}

Value ScriptIncDate(double when, const QString &unit, qint64 count)
{
    using namespace parvela::script;
    // "Day" adds count straight to the day number, so the time of day is kept. For example, when
    // 45000.5 and count 3 give 45003.5.
    if (unit == QLatin1String("Day"))
        return Value(when + double(count));
    // Units are compared case-sensitively. Any unit other than Day, Month or Year returns an empty
    // Value.
    if (unit != QLatin1String("Month") && unit != QLatin1String("Year"))
        return Value();
    const QDateTime start = daysToDateTime(when);
    // A count beyond ±100000 is rejected before it is narrowed to int.
    if (!start.isValid() || std::llabs(count) > 100000)
        throw ScriptError(scriptMessage("Fecha no válida"));
    // QDate::addMonths and QDate::addYears clamp to the end of the month, so 31 January plus one
    // month gives the last day of February.
    const QDate date = unit == QLatin1String("Month") ? start.date().addMonths(int(count)) : start.date().addYears(int(count));
    if (!date.isValid())
        throw ScriptError(scriptMessage("Fecha no válida"));
    // The shifted date is recombined with the original time of day.
    return Value(composeDays(date, start.time()));
}
