/*
 * Wraps one script whose parent is the global script unit: the owner adds objects, loads and
 * compiles a file, then calls functions by name. Calls are tracked in a set of running names in
 * lower case, so a function entered again during its own run throws rather than recursing.
 */
#include "core/QvScript.h"

#include "core/QvScriptFunctions.h"
#include "core/ScriptApi.h"
#include "platform/text/PathResolver.h"
#include "platform/text/TextDecoding.h"

#include <QFile>
#include <stdexcept>

using parvela::script::ScriptError;
using parvela::script::Value;
using parvela::script::scriptMessage;

TQvScript::TQvScript(const QString &dataDir) : Script(&GlobalScriptUnit()), m_dataDir(dataDir) {}

void TQvScript::AddScriptObject(const QString &name, QObject *component)
{
    Script.addObject(name, component);
}

void TQvScript::ClearScript()
{
    Script.clear();
    Script.setParent(&GlobalScriptUnit());
}

bool TQvScript::LoadScriptFile(const QString &fileName)
{
    QFile file(parvela::text::resolvePath(m_dataDir, fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(scriptMessage("No se puede abrir el archivo %1: %2")
                                     .arg(file.fileName(), file.errorString())
                                     .toStdString());
    Script.setText(parvela::text::decodeText(file.readAll()));
    if (Script.compile())
        return true;
    scriptDialogs().function().plainMessage(Script.error().message() + QStringLiteral(": ") + Script.error().positionText());
    return false;
}

Value TQvScript::CallScriptFunction(const QString &name, const QString &argument)
{
    // Lower case makes "Calc" and "calc" count as the same running function.
    const QString key = name.toLower();
    if (m_running.contains(key))
        throw ScriptError(scriptMessage("La función '%1' del script se ha vuelto a llamar mientras se ejecutaba").arg(name));
    m_running.insert(key);
    // The destructor removes the key on every exit, whether a return or a thrown script error, so
    // a failed call can be made again later.
    struct Leave {
        QSet<QString> &running;
        QString key;
        ~Leave() { running.remove(key); }
    } leave{m_running, key};

    if (!Script.isCompiled())
        return Value::null();  // its compile error was shown when it was loaded
    if (name.isEmpty()) {
        Script.runMain();
        return Value(qint64(0));
    }
    // An empty argument calls the function with no parameters at all, not with one empty string.
    if (argument.isEmpty())
        return Script.call(name);
    return Script.call(name, {Value(argument)});
}
