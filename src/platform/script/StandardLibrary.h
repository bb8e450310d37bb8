#pragma once

#include "platform/script/ScriptUnit.h"
#include "platform/system/ProcessHook.h"

#include <functional>

namespace parvela::script {

// The unit at the root of every chain: the common routines (conversions, strings, maths, dates,
// Format, FormatFloat, FormatDateTime, ShowMessage) and the classes TObject, TComponent, TStrings,
// TStringList, TDataSet, TField and Exception.
const ScriptUnit &standardUnit();

// Where ShowMessage shows its text (a plain message box unless the host says otherwise).
parvela::system::ProcessHook<std::function<void(const QString &)>> &showMessageHook();

// Parts of the library, registered by standardUnit().
void registerConversionRoutines(ScriptUnit &unit);
void registerTextRoutines(ScriptUnit &unit);
void registerMathRoutines(ScriptUnit &unit);
void registerDateRoutines(ScriptUnit &unit);
void registerObjectClasses(ScriptUnit &unit);
void registerDataSetClasses(ScriptUnit &unit);

} // namespace parvela::script

class QObject;
namespace parvela::script {
// The object owned (directly or further down) by owner whose name is name, case ignored; or null.
QObject *findComponentByName(QObject *owner, const QString &name);
} // namespace parvela::script
