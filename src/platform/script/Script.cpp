/*
 * Keeps the whole state of one script in a single ScriptState, which the parser, resolver and
 * interpreter share. compile parses the text, creates an interpreter over the state, resolves the
 * program, and then initializes the globals. setText and setParent drop the compiled program,
 * routines and cached expressions, so they are built again on the next compile or evaluate.
 * evaluate caches each parsed and resolved expression by its text, and it can run without compile
 * by creating an empty program.
 */
#include "platform/script/Script.h"

#include "platform/script/Interpreter.h"
#include "platform/script/Parser.h"
#include "platform/script/Resolver.h"
#include "platform/script/StandardLibrary.h"

namespace parvela::script {

Script::Script(const ScriptUnit *parent) : d(std::make_unique<ScriptState>())
{
    setParent(parent);
}

Script::~Script() = default;

void Script::setParent(const ScriptUnit *parent)
{
    // A change of unit drops everything compiled, because those bindings point at the old unit's
    // functions and classes.
    d->unit = parent ? parent : &standardUnit();
    d->program.reset();
    d->interpreter.reset();
    d->routines.clear();
    d->expressions.clear();
}

const ScriptUnit &Script::parentUnit() const
{
    return *d->unit;
}

void Script::setText(const QString &text)
{
    d->text = text;
    d->program.reset();
    d->interpreter.reset();
    d->routines.clear();
    d->expressions.clear();
}

QString Script::text() const
{
    return d->text;
}

void Script::addObject(const QString &name, QObject *object)
{
    const QString key = name.toLower();
    const auto existing = d->objectIndex.constFind(key);
    // A repeated name, compared without case, replaces the object at the same index. Compiled
    // bindings, which hold that index, then reach the new object. QPointer becomes null once the
    // object is destroyed.
    if (existing != d->objectIndex.constEnd()) {
        d->objects[size_t(*existing)].object = object;
        return;
    }
    d->objectIndex.insert(key, int(d->objects.size()));
    d->objects.push_back({name, QPointer<QObject>(object)});
}

void Script::clear()
{
    // The unit, instruction budget and report variable lookup survive. The text, objects, compiled
    // program, error and report-references flag return to the defaults of a new ScriptState.
    const ScriptUnit *unit = d->unit;
    const qint64 budget = d->budget;
    auto lookup = std::move(d->reportVariables);
    d = std::make_unique<ScriptState>();
    d->unit = unit;
    d->budget = budget;
    d->reportVariables = std::move(lookup);
}

bool Script::compile()
{
    d->program.reset();
    d->interpreter.reset();
    d->routines.clear();
    d->expressions.clear();
    try {
        auto program = Parser::parseProgram(d->text, d->reportReferences);
        // The interpreter exists before resolving because the resolver computes constants through
        // it. Both are stored only after resolving succeeds.
        auto interpreter = std::make_unique<Interpreter>(*d);
        Resolver resolver(*d, [&](const Expr &e) { return interpreter->evaluateConstant(e); });
        resolver.resolveProgram(*program);
        d->program = std::move(program);
        d->interpreter = std::move(interpreter);
        // initializeGlobals runs inside the try, so a ScriptError from a global initializer also
        // leaves the script uncompiled. Exceptions of other types propagate.
        d->interpreter->initializeGlobals();
    } catch (const ScriptError &e) {
        d->error = e;
        d->program.reset();
        d->interpreter.reset();
        d->routines.clear();
        return false;
    }
    return true;
}

bool Script::isCompiled() const
{
    return d->interpreter != nullptr;
}

const ScriptError &Script::error() const
{
    return d->error;
}

bool Script::declares(const QString &name) const
{
    return d->routines.contains(name.toLower());
}

Value Script::call(const QString &name, const Args &args)
{
    if (!isCompiled())
        throw ScriptError(scriptMessage("El script no está compilado"));
    const Routine *routine = d->routines.value(name.toLower());
    // An undeclared name gives a null value, not an error.
    if (!routine)
        return Value::null();
    // The arguments are copied because callRoutine takes them as non-const.
    Args arguments = args;
    return d->interpreter->callRoutine(*routine, arguments);
}

void Script::runMain()
{
    if (!isCompiled())
        throw ScriptError(scriptMessage("El script no está compilado"));
    d->interpreter->runMain();
}

Value Script::evaluate(const QString &expression)
{
    std::shared_ptr<Expr> compiled = d->expressions.value(expression);
    if (!compiled) {
        compiled = Parser::parseExpression(expression);
        // Without an interpreter, because compile was never run or failed, an empty program and
        // interpreter are created here. From then on, isCompiled() returns true.
        if (!d->interpreter) {
            if (!d->program)
                d->program = std::make_unique<Program>();
            d->interpreter = std::make_unique<Interpreter>(*d);
            d->interpreter->initializeGlobals();
        }
        Interpreter &interpreter = *d->interpreter;
        Resolver resolver(*d, [&](const Expr &e) { return interpreter.evaluateConstant(e); });
        resolver.resolveExpression(*compiled, d->program.get());
        // An expression is cached only after it parses and resolves. One that fails throws before
        // this point and is parsed again next time.
        d->expressions.insert(expression, compiled);
    }
    return d->interpreter->evaluate(*compiled);
}

void Script::setReportReferences(bool on)
{
    d->reportReferences = on;
}

void Script::setInstructionBudget(qint64 steps)
{
    d->budget = steps;
}

void Script::setReportVariableLookup(std::function<bool(const QString &, Value &)> lookup)
{
    d->reportVariables = std::move(lookup);
}

} // namespace parvela::script
