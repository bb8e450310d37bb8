#pragma once

#include "platform/system/ProcessHook.h"

#include "platform/script/ScriptValue.h"

#include <QString>
#include <functional>

class QObject;

// The "qv" functions scripts call (the list windows' scripts and the report templates' scripts).
// Each takes its arguments already converted to the types of its declaration.
parvela::script::Value ScriptRound(double value, qint64 digits);
parvela::script::Value ScriptReplace(const QString &s, const QString &t, const QString &r);
parvela::script::Value ScriptLocalize(const QString &value);
parvela::script::Value ScriptMsg(const QString &value, qint64 type, qint64 buttons);
parvela::script::Value ScriptAlert(const QString &caption, const QString &text, qint64 image);
parvela::script::Value ScriptGetNextDataBaseId(const QString &table, const QString &field, const QString &contains);
parvela::script::Value ScriptFindComponent(const parvela::script::Value &owner, const QString &name);
parvela::script::Value ScriptFileExists(const QString &path);
parvela::script::Value ScriptGetCurrentValue(const parvela::script::Value &formList, const QString &field);
parvela::script::Value ScriptGetXMLData(const parvela::script::Value &dataSet, const QString &xml);
parvela::script::Value ScriptIncDate(double when, const QString &unit, qint64 count);

// The windows that no test can drive yet, replaceable there: the notes pad of qvMsg type -1 and
// the plain message box that shows the compile errors of LoadScriptFile.
struct ScriptDialogs {
    std::function<void(const QString &)> notesWindow;
    std::function<void(const QString &)> plainMessage;
};
parvela::system::ProcessHook<ScriptDialogs> &scriptDialogs();
