#pragma once

// The internals a compiled script shares between its resolver and its interpreter.
#include "platform/script/Ast.h"
#include "platform/script/ScriptUnit.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace parvela::script {

class Interpreter;

struct ScriptObjectEntry {
    QString name;
    QPointer<QObject> object;
};

struct ScriptState {
    const ScriptUnit *unit = nullptr;
    QString text;
    std::vector<ScriptObjectEntry> objects;
    QHash<QString, int> objectIndex;  // lower-case name -> objects
    std::unique_ptr<Program> program;
    std::unique_ptr<Interpreter> interpreter;
    QHash<QString, const Routine *> routines;  // lower-case name -> routine with a body
    QHash<QString, std::shared_ptr<Expr>> expressions;  // compiled report expressions
    ScriptError error{QString()};
    qint64 budget = 0;
    bool reportReferences = false;
    std::function<bool(const QString &, Value &)> reportVariables;
};

} // namespace parvela::script
