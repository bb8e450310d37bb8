#pragma once

#include "platform/script/ScriptError.h"
#include "platform/script/ScriptUnit.h"
#include "platform/script/ScriptValue.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace parvela::script {

struct ScriptState;

// One PascalScript script: its text, the objects the host adds to it, and once compiled its
// program with its global variables, which keep their values from one call to the next.
// The script sees the declarations of its parent unit and that unit's chain (by default the
// standard library alone). It offers no file writing, processes or network.
class Script {
public:
    explicit Script(const ScriptUnit *parent = nullptr);
    ~Script();
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    // The unit whose declarations the script sees; nullptr means the standard library.
    void setParent(const ScriptUnit *parent);
    const ScriptUnit &parentUnit() const;

    void setText(const QString &text);
    QString text() const;
    // An object the script refers to by this name (held weakly).
    void addObject(const QString &name, QObject *object);
    // Empties the text, the compiled program and the objects.
    void clear();

    // Compiles the text; on failure error() tells what and where.
    bool compile();
    bool isCompiled() const;
    const ScriptError &error() const;

    // Whether the script itself declares a routine of that name (case does not matter).
    bool declares(const QString &name) const;
    // Calls a routine the script declares; missing arguments take their defaults (or the empty
    // value of their type) and surplus ones are ignored. Throws ScriptError when the routine fails.
    Value call(const QString &name, const Args &args = {});
    // Runs the main block (the statements between the last begin and "end.").
    void runMain();
    // Evaluates an expression as report texts write them, with the script's globals and objects
    // in scope. Throws ScriptError.
    Value evaluate(const QString &expression);

    // Report scripts: the code may use "<ds."Field">" and "<Name>" as report texts do.
    void setReportReferences(bool on);
    // How many statements and calls a run may take before it is stopped (0: no limit).
    void setInstructionBudget(qint64 steps);
    // Resolves "<Name>" of report expressions; returns false when the name is unknown.
    void setReportVariableLookup(std::function<bool(const QString &name, Value &value)> lookup);

private:
    std::unique_ptr<ScriptState> d;
};

// While it lives, the time that passes is the person's, not the running script's: a script that
// waits for an answer (a message it shows) is not offered to be stopped for that wait
// (LongRunWatch of its unit).
class PersonWait {
public:
    PersonWait();
    ~PersonWait();
    PersonWait(const PersonWait &) = delete;
    PersonWait &operator=(const PersonWait &) = delete;

private:
    qint64 m_from = -1;
};

} // namespace parvela::script
