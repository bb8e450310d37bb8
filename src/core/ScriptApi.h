#pragma once

#include "platform/script/ScriptUnit.h"

#include <QList>

class QObject;
class TDataModuleMain;

// The program's global script unit: every list window's script and every report template's script
// has it as parent, so all of them see the "qv" functions, the four classes and the data module's
// queries registered here. It lives for the whole run.
parvela::script::ScriptUnit &GlobalScriptUnit();

// Registers, once, at the data module's construction: the four classes, the eleven functions and
// the given queries, each under its object name, in the order given.
void RegisterScriptApi(const QList<QObject *> &queries);

// The data module's queries as scripts use them (class TADOQuery), owned by the module, in the
// module's order: each opens with the module's SQL for it until the script sets its own, on the
// module's connection.
QList<QObject *> CreateScriptQueries(TDataModuleMain &module);
