#pragma once

#include "platform/script/Script.h"

#include <QSet>
#include <QString>

class QObject;

// A window's script: one PascalScript script whose parent is the global script unit. The owner
// adds its objects, loads and compiles the file once, and calls its functions as often as needed;
// all calls share the one compiled program. A function that is called again while it is still
// running (a data change made by the function itself) is stopped with a script error.
class TQvScript {
public:
    // The data folder the script files are read from.
    explicit TQvScript(const QString &dataDir);

    void AddScriptObject(const QString &name, QObject *component);
    // Empties the script (text, program, objects) and makes the global unit its parent again.
    void ClearScript();
    // Reads the file (relative to the data folder) and compiles it. A compile error is shown as
    // "message: line:col" and gives false. A file that cannot be read throws std::runtime_error.
    bool LoadScriptFile(const QString &fileName);
    // Empty name: runs the main block and gives 0. Otherwise calls the function the script declares,
    // with the argument when it is not empty; a function the script does not declare, or any call
    // of a script that did not compile, gives Null.
    // Errors of the script are thrown as ScriptError.
    parvela::script::Value CallScriptFunction(const QString &name, const QString &argument);

    parvela::script::Script &script() { return Script; }

private:
    parvela::script::Script Script;
    QString m_dataDir;
    QSet<QString> m_running;
};
