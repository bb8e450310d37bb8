/*
 * Walks a compiled Program directly: exec runs statements and returns a Flow value that carries
 * break, continue and exit outward, while eval turns expressions into Values. Locals live in a
 * frame vector reached through m_frame, which FrameScope swaps for each routine call or standalone
 * evaluation; globals sit in m_globals. Members of objects are resolved through the ScriptUnit's
 * method and property tables, with Qt meta-properties as a fallback. Steps are counted against the
 * state's instruction budget, and every so many steps the long-run watch may ask the person
 * whether to stop. Thread-local state holds the running interpreter, the run clock and the
 * messages of the exceptions being handled, so nested runs on one thread share them.
 */
#include "platform/script/Interpreter.h"

#include "platform/script/DataSetAdapter.h"
#include "platform/script/Script.h"

#include <QElapsedTimer>
#include <QMetaProperty>
#include <QObject>
#include <QVariant>
#include <optional>

namespace parvela::script {

namespace {
// Calls of script routines, and nested statements and expressions, are bounded well below what
// the machine stack holds.
constexpr int maxCallDepth = 256;
// Cap on DepthGuard levels, which statements and most non-trivial expressions each take; going
// past it raises a ScriptAbort rather than overflowing the native stack.
constexpr int maxNesting = 800;

// Messages of the exceptions whose except blocks are running, innermost last; a bare raise
// rethrows the last one and currentExceptionMessage reports it.
thread_local std::vector<QString> handledExceptions;
// Set by ActiveRun for the length of a run; chargeScriptSteps charges library work to this
// interpreter.
thread_local Interpreter *runningInterpreter = nullptr;

// The time the outermost run on this thread has taken, for the long-run watch of the units.
struct RunClock {
    // Started only by the outermost ActiveRun, so nested runs on the same thread are timed as part
    // of it.
    QElapsedTimer started;
    qint64 nextAskMs = -1;   // -1: not asked yet in this run
    qint64 personMs = 0;     // spent waiting for the person, not counted
    // True while askToStop is running, so a run started from inside that question neither restarts
    // the clock nor asks again.
    bool asking = false;
    // Time not spent waiting for the person: 9000 ms elapsed with 4000 ms of waiting gives 5000
    // ms.
    qint64 scriptMs() const { return started.elapsed() - personMs; }
};
thread_local RunClock runClock;

// Pushes the message for the length of an except block and pops it on any exit, including when the
// handler itself throws.
struct HandlingException {
    explicit HandlingException(const QString &message) { handledExceptions.push_back(message); }
    ~HandlingException() { handledExceptions.pop_back(); }
};

// Never returns, so callers can use it as the last statement of a function that returns a Value.
[[noreturn]] void fail(const char *message, const QString &arg, SourcePos pos)
{
    throw ScriptError(scriptMessage(message).arg(arg), pos);
}

// Runs host code: its errors become script errors at the place of the call, so that the script's
// try..except can catch them and nothing but a ScriptError leaves the interpreter.
template <typename Code>
auto atHostBoundary(SourcePos pos, Code code) -> decltype(code())
{
    // Order of the catches matters: ScriptError is rethrown as it is with only its position filled
    // in, and bad_alloc is caught before std::exception, from which it derives, so that running
    // out of memory becomes an abort and not an error a script can catch.
    try {
        return code();
    } catch (ScriptError &e) {
        e.setPosIfUnknown(pos);
        throw;
    } catch (const std::bad_alloc &) {
        throw ScriptAbort(scriptMessage("Memoria insuficiente"), pos);
    } catch (const std::exception &e) {
        throw ScriptError(QString::fromUtf8(e.what()), pos);
    }
}
// An array stored into an array is copied, as the language's arrays are values; sharing it could
// make an array hold itself.
Value storedInArray(const Value &value, int depth = 0)
{
    // Deep-copies nested arrays up to 32 levels and charges one step per 16 items, so copying 1000
    // items costs 62 steps; non-array values pass through unchanged.
    if (!value.isArray())
        return value;
    if (depth > 32)
        throw ScriptError(scriptMessage("Anidamiento demasiado profundo"));
    const std::vector<Value> &items = value.arrayData()->items;
    chargeScriptSteps(qint64(items.size()) / 16);
    auto copy = std::make_shared<ArrayData>();
    copy->low = value.arrayData()->low;
    copy->items.reserve(items.size());
    for (const Value &item : items)
        copy->items.push_back(storedInArray(item, depth + 1));
    return Value::array(std::move(copy));
}
} // namespace

// Default value for a declared type; a static array gets high - low + 1 slots, each filled with
// the element's empty value, so array[1..3] of Integer gives low 1 and three zeros, while a
// dynamic array starts with no items.
Value emptyValueOf(const TypeRef &type)
{
    using B = TypeRef::Base;
    switch (type.base) {
    case B::Integer: return Value(qint64(0));
    case B::Double:
    case B::DateTime: return Value(0.0);
    case B::String: return Value(QString());
    case B::Boolean: return Value(false);
    case B::Object: return Value::object(std::shared_ptr<ObjectHandle>());
    case B::Array: {
        auto data = std::make_shared<ArrayData>();
        if (!type.dynamicArray) {
            data->low = type.low;
            const qint64 count = type.high - type.low + 1;
            // Large static arrays are charged to the budget before the slots are reserved, at one
            // step per 16 slots.
            chargeScriptSteps(count / 16);
            data->items.reserve(size_t(count));
            for (qint64 i = 0; i < count; ++i)
                data->items.push_back(type.element ? emptyValueOf(*type.element) : Value());
        }
        return Value::array(std::move(data));
    }
    case B::Variant: break;
    }
    return Value();
}

// Returns the value unchanged when it already has the wanted type and converts it otherwise;
// objects accept only objects or empty/null, which becomes nil, and arrays accept only arrays.
Value coerceTo(const Value &value, const TypeRef &type)
{
    using B = TypeRef::Base;
    switch (type.base) {
    case B::Variant: return value;
    case B::Integer: return value.type() == ValueType::Integer ? value : Value(value.toInt());
    case B::Double:
    case B::DateTime: return value.type() == ValueType::Double ? value : Value(value.toDouble());
    case B::String: return value.type() == ValueType::String ? value : Value(value.toString());
    case B::Boolean: return value.type() == ValueType::Boolean ? value : Value(value.toBool());
    case B::Object:
        if (value.isObject())
            return value;
        if (value.isEmptyOrNull())
            return Value::object(std::shared_ptr<ObjectHandle>());
        throw ScriptError(scriptMessage("Se esperaba un objeto de la clase %1").arg(type.name));
    case B::Array:
        if (value.isArray())
            return value;
        throw ScriptError(scriptMessage("Se esperaba una matriz"));
    }
    return value;
}

class Interpreter::FrameScope {
public:
    // Restores the previous frame in the destructor, so an exception thrown out of a call still
    // leaves the caller's frame in m_frame.
    FrameScope(Interpreter &in, Value *frame) : m_in(in), m_saved(in.m_frame) { in.m_frame = frame; }
    ~FrameScope() { m_in.m_frame = m_saved; }

private:
    Interpreter &m_in;
    Value *m_saved;
};

// Marks the interpreter whose budget library work is charged to, for the length of one run.
class Interpreter::ActiveRun {
public:
    // Only the outermost run, and only when not inside the long-run question, restarts the clock
    // and clears its counters; nested runs just stack the running interpreter and restore it on
    // exit.
    explicit ActiveRun(Interpreter *in) : m_saved(runningInterpreter)
    {
        if (!m_saved && !runClock.asking) {
            runClock.started.start();
            runClock.nextAskMs = -1;
            runClock.personMs = 0;
        }
        runningInterpreter = in;
    }
    ~ActiveRun() { runningInterpreter = m_saved; }

private:
    Interpreter *m_saved;
};

// Charges work done outside the interpreter loop, such as array copies, to the running
// interpreter, but only when it has a positive budget and the step count is positive.
void chargeScriptSteps(qint64 steps)
{
    Interpreter *in = runningInterpreter;
    if (in && in->m_state.budget > 0 && steps > 0) {
        in->m_steps += steps;
        in->tick();
    }
}

struct Interpreter::DepthGuard {
    DepthGuard(Interpreter &in, SourcePos pos) : in(in)
    {
        // The counter is undone before throwing because a constructor that throws never runs its
        // destructor.
        if (++in.m_nesting > maxNesting) {
            --in.m_nesting;
            throw ScriptAbort(scriptMessage("Desbordamiento de pila"), pos);
        }
    }
    ~DepthGuard() { --in.m_nesting; }
    Interpreter &in;
};

Interpreter::Interpreter(ScriptState &state) : m_state(state) {}

QString Interpreter::currentExceptionMessage()
{
    return handledExceptions.empty() ? QString() : handledExceptions.back();
}

namespace {
// Steps between two looks at the clock of the long-run watch.
constexpr qint64 stepsBetweenWatches = 1024;
} // namespace

// The first stop comes at whichever is sooner, budget + 1 or stepsBetweenWatches: a budget of 500
// stops at 501 steps, and no budget stops at 1024.
void Interpreter::resetSteps()
{
    m_steps = 0;
    m_stepLimit = m_state.budget > 0 ? std::min(m_state.budget + 1, stepsBetweenWatches) : stepsBetweenWatches;
}

// Throws once the count passes the budget; otherwise gives the long-run watch a look and sets the
// next stop 1024 steps on, capped at budget + 1 so the overrun is caught on the first step past
// it.
void Interpreter::stepLimitReached()
{
    if (m_state.budget > 0 && m_steps > m_state.budget)
        throw ScriptAbort(scriptMessage("El script ha superado el número máximo de instrucciones"));
    watchLongRun();
    m_stepLimit = m_steps + stepsBetweenWatches;
    if (m_state.budget > 0)
        m_stepLimit = std::min(m_stepLimit, m_state.budget + 1);
}

// Does nothing without a watch, with a non-positive delay, while already asking, or before the
// clock has started; with afterMs 5000 the first question comes at 5000 ms of script time, and
// after a continue answered at 5200 the next comes at 10200.
void Interpreter::watchLongRun()
{
    const LongRunWatch *watch = m_state.unit ? m_state.unit->longRunWatch() : nullptr;
    if (!watch || watch->afterMs <= 0 || runClock.asking || !runClock.started.isValid())
        return;
    if (runClock.nextAskMs < 0)
        runClock.nextAskMs = watch->afterMs;
    if (runClock.scriptMs() < runClock.nextAskMs)
        return;
    bool stop = false;
    {
        // The PersonWait around the question keeps the time spent waiting for the answer out of
        // scriptMs.
        const PersonWait answer;
        runClock.asking = true;
        stop = watch->askToStop(runClock.scriptMs());
        runClock.asking = false;
    }
    if (stop)
        throw ScriptAbort(scriptMessage("El script se ha detenido a petición del usuario."));
    runClock.nextAskMs = runClock.scriptMs() + watch->afterMs;
}

PersonWait::PersonWait()
{
    // Records a start only while a run is active and its clock is started; the destructor adds the
    // wait to personMs only when a start was recorded.
    if (runningInterpreter && runClock.started.isValid())
        m_from = runClock.started.elapsed();
}

PersonWait::~PersonWait()
{
    if (m_from >= 0)
        runClock.personMs += runClock.started.elapsed() - m_from;
}

void Interpreter::initializeGlobals()
{
    ActiveRun run(this);
    const Program &program = *m_state.program;
    // Globals are filled in declaration order, and each initializer goes through evaluate, which
    // resets the step count, so every initializer gets its own budget.
    m_globals.assign(program.globals.size(), Value());
    resetSteps();
    for (const VarDecl &var : program.globals)
        m_globals[size_t(var.slot)] = var.init ? coerceTo(evaluate(*var.init), var.type) : emptyValueOf(var.type);
}

Value Interpreter::evaluateConstant(const Expr &expr)
{
    // Runs with m_frame null and without starting a run or resetting the step count.
    FrameScope scope(*this, nullptr);
    return eval(expr);
}

Value Interpreter::evaluate(const Expr &expr)
{
    ActiveRun run(this);
    resetSteps();
    // Standalone expressions get a fixed scratch frame of eight slots.
    std::vector<Value> frame(8);
    FrameScope scope(*this, frame.data());
    try {
        return eval(expr);
    } catch (ScriptError &e) {
        e.setPosIfUnknown(expr.pos);
        throw;
    }
}

void Interpreter::runMain()
{
    const Program &program = *m_state.program;
    if (!program.main)
        return;
    ActiveRun run(this);
    resetSteps();
    // The main block's frame is sized by the program, and the step count starts afresh for this
    // run.
    std::vector<Value> frame(size_t(program.mainFrameSize));
    FrameScope scope(*this, frame.data());
    exec(*program.main);
}

Value Interpreter::callRoutine(const Routine &routine, Args &args)
{
    ActiveRun run(this);
    // Only the outermost call resets the step count, so nested calls share one budget.
    if (m_callDepth == 0)
        resetSteps();
    const RoutineHeading &h = routine.heading;
    // Extra arguments are dropped and missing ones are filled from the parameter's default or its
    // type's empty value, so args always ends up exactly as long as the parameter list.
    if (args.size() > h.params.size())
        args.resize(h.params.size());
    while (args.size() < h.params.size()) {
        const ParamDecl &param = h.params[args.size()];
        args.push_back(param.hasDefault ? param.defaultValue : emptyValueOf(param.type));
    }
    if (++m_callDepth > maxCallDepth) {
        --m_callDepth;
        throw ScriptAbort(scriptMessage("Desbordamiento de pila"), h.pos);
    }
    // Undoes the call-depth increment on every exit, including exceptions thrown by the body.
    struct CallGuard {
        int &depth;
        ~CallGuard() { --depth; }
    } callGuard{m_callDepth};
    tick();

    std::vector<Value> frame(size_t(routine.frameSize));
    // Parameters occupy the first frame slots in order, coerced to their declared types; the
    // result slot and locals follow at the slots the compiler assigned.
    for (size_t i = 0; i < h.params.size(); ++i)
        frame[i] = coerceTo(args[i], h.params[i].type);
    if (h.isFunction)
        frame[size_t(routine.resultSlot)] = emptyValueOf(h.result);
    // The frame is made current before locals are initialized, so their initializers can read the
    // parameters.
    FrameScope scope(*this, frame.data());
    for (const VarDecl &var : routine.locals)
        frame[size_t(var.slot)] = var.init ? coerceTo(eval(*var.init), var.type) : emptyValueOf(var.type);
    exec(*routine.body);
    // By-reference parameters are written back into args; invokeRoutine's copyBack then stores
    // them into the caller's argument expressions.
    for (size_t i = 0; i < h.params.size(); ++i)
        if (h.params[i].byRef)
            args[i] = frame[i];
    return h.isFunction ? frame[size_t(routine.resultSlot)] : Value();
}

// ---------------------------------------------------------------- statements

Interpreter::Flow Interpreter::execList(const std::vector<StmtPtr> &stmts)
{
    // Stops at the first statement that returns Break, Continue or Exit and hands that flow to the
    // enclosing statement.
    for (const StmtPtr &stmt : stmts) {
        const Flow flow = exec(*stmt);
        if (flow != Flow::Normal)
            return flow;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::exec(const Stmt &stmt)
{
    DepthGuard depth(*this, stmt.pos);
    tick();
    try {
        switch (stmt.kind) {
        case StmtKind::Empty:
            return Flow::Normal;
        case StmtKind::Compound:
            return execList(static_cast<const CompoundStmt &>(stmt).body);
        case StmtKind::Assign: {
            const auto &s = static_cast<const AssignStmt &>(stmt);
            // An integral right-hand side is first tried on the integer fast path; when that path
            // cannot handle the case, the general eval and assign run instead.
            if (s.value->integral && assignInteger(*s.target, *s.value))
                return Flow::Normal;
            assign(*s.target, eval(*s.value));
            return Flow::Normal;
        }
        case StmtKind::Call: {
            const Expr &e = *static_cast<const CallStmt &>(stmt).expr;
            eval(e);
            return Flow::Normal;
        }
        case StmtKind::If: {
            const auto &s = static_cast<const IfStmt &>(stmt);
            if (eval(*s.condition).toBool())
                return exec(*s.thenBranch);
            return s.elseBranch ? exec(*s.elseBranch) : Flow::Normal;
        }
        case StmtKind::Case:
            return execCase(static_cast<const CaseStmt &>(stmt));
        case StmtKind::For:
            return execFor(static_cast<const ForStmt &>(stmt));
        case StmtKind::While: {
            const auto &s = static_cast<const WhileStmt &>(stmt);
            // Break ends the loop normally, Exit propagates to the routine, and Continue simply
            // goes on to test the condition again.
            while (eval(*s.condition).toBool()) {
                tick();
                const Flow flow = exec(*s.body);
                if (flow == Flow::Break)
                    break;
                if (flow == Flow::Exit)
                    return flow;
            }
            return Flow::Normal;
        }
        case StmtKind::Repeat: {
            const auto &s = static_cast<const RepeatStmt &>(stmt);
            for (;;) {
                tick();
                // The body is a statement list; a Continue from it skips to the until test, which
                // ends the loop when true.
                const Flow flow = execList(s.body);
                if (flow == Flow::Break)
                    break;
                if (flow == Flow::Exit)
                    return flow;
                if (eval(*s.condition).toBool())
                    break;
            }
            return Flow::Normal;
        }
        case StmtKind::Break:
            return Flow::Break;
        case StmtKind::Continue:
            return Flow::Continue;
        case StmtKind::Exit: {
            const auto &s = static_cast<const ExitStmt &>(stmt);
            // exit(value) stores the result into the routine's result slot of the current frame
            // before leaving.
            if (s.result)
                m_frame[s.resultSlot] = coerceTo(eval(*s.result), *s.resultType);
            return Flow::Exit;
        }
        case StmtKind::Try:
            return execTry(static_cast<const TryStmt &>(stmt));
        case StmtKind::Raise:
            // execRaise throws on every path, so control never reaches the With case below.
            execRaise(static_cast<const RaiseStmt &>(stmt));
        case StmtKind::With:
            return execWith(static_cast<const WithStmt &>(stmt));
        }
    } catch (ScriptError &e) {
        // Errors thrown without a position take the position of the innermost statement they pass
        // through.
        e.setPosIfUnknown(stmt.pos);
        throw;
    } catch (const std::bad_alloc &) {
        // Running out of memory becomes a ScriptAbort, which execTry rethrows instead of handing
        // it to an except block.
        throw ScriptAbort(scriptMessage("Memoria insuficiente"), stmt.pos);
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execFor(const ForStmt &s)
{
    const auto &var = static_cast<const NameExpr &>(*s.variable);
    // Both bounds are evaluated once, before the first iteration.
    const qint64 from = eval(*s.from).toInt();
    const qint64 to = eval(*s.to).toInt();
    if (s.down ? from < to : from > to)
        return Flow::Normal;
    // The loop ends when i equals to, tested after the body, so i never steps past the bound: 1 to
    // 3 runs with 1, 2 and 3, and the variable keeps the last value.
    for (qint64 i = from;; s.down ? --i : ++i) {
        if (var.type->base == TypeRef::Base::Integer)
            slotOf(var).setInteger(i);
        else
            slotOf(var) = coerceTo(Value(i), *var.type);
        tick();
        const Flow flow = exec(*s.body);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Exit)
            return flow;
        if (i == to)
            break;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execCase(const CaseStmt &s)
{
    // The selector is evaluated once; branches and labels are tried in order and the first match
    // wins, with ranges including both ends.
    const Value selector = eval(*s.selector);
    for (const CaseBranch &branch : s.branches) {
        for (const ExprPtr &label : branch.labels) {
            bool match;
            if (label->kind == ExprKind::Range) {
                const auto &range = static_cast<const RangeExpr &>(*label);
                match = binaryOperation(Op::Ge, selector, eval(*range.low)).toBool()
                    && binaryOperation(Op::Le, selector, eval(*range.high)).toBool();
            } else {
                match = valuesEqual(selector, eval(*label));
            }
            if (match)
                return exec(*branch.body);
        }
    }
    return s.hasElse ? execList(s.elseBody) : Flow::Normal;
}

Interpreter::Flow Interpreter::execTry(const TryStmt &s)
{
    // try..finally runs the handler on both exits: after an exception it runs and then rethrows;
    // after a normal exit a Break, Continue or Exit from the handler replaces the body's flow.
    if (s.isFinally) {
        Flow flow;
        try {
            flow = execList(s.body);
        } catch (...) {
            execList(s.handler);
            throw;
        }
        const Flow after = execList(s.handler);
        return after != Flow::Normal ? after : flow;
    }
    try {
        return execList(s.body);
    } catch (const ScriptAbort &) {
        // Aborts, such as an exceeded budget, a stop request, stack overflow or lack of memory,
        // pass straight through, so a script's except block cannot swallow them.
        throw;
    } catch (const ScriptError &e) {
        // The message stays on the handled stack while the handler runs, so a bare raise inside it
        // rethrows this error.
        HandlingException handling(e.message());
        return execList(s.handler);
    }
}

void Interpreter::execRaise(const RaiseStmt &s)
{
    // A bare raise outside any except block is itself an error.
    if (!s.value) {
        if (handledExceptions.empty())
            throw ScriptError(scriptMessage("'raise' sin excepción que relanzar"), s.pos);
        throw ScriptError(handledExceptions.back(), s.pos);
    }
    const Value value = eval(*s.value);
    QString message;
    // An object raised is read through its Qt message property; any other value is raised as its
    // text.
    if (value.isObject()) {
        QObject *object = requireObject(value, s.pos);
        message = object->property("message").toString();
    } else {
        message = value.toString();
    }
    throw ScriptError(message, s.pos);
}

Interpreter::Flow Interpreter::execWith(const WithStmt &s)
{
    // Each with object is evaluated once, checked to be non-nil, and kept in consecutive frame
    // slots from firstSlot, which evalWithMember later searches from the last one back.
    for (size_t i = 0; i < s.objects.size(); ++i) {
        Value object = eval(*s.objects[i]);
        requireObject(object, s.objects[i]->pos);
        m_frame[size_t(s.firstSlot) + i] = std::move(object);
    }
    return exec(*s.body);
}

// ---------------------------------------------------------------- expressions

Value Interpreter::eval(const Expr &expr)
{
    // Literals, names and binary expressions skip the depth guard here; evalBinary takes its own
    // guard.
    switch (expr.kind) {
    case ExprKind::Literal:
        return static_cast<const LiteralExpr &>(expr).value;
    case ExprKind::Name:
        return evalName(static_cast<const NameExpr &>(expr));
    case ExprKind::Binary:
        return evalBinary(static_cast<const BinaryExpr &>(expr));
    default:
        break;
    }
    DepthGuard depth(*this, expr.pos);
    switch (expr.kind) {
    case ExprKind::Member:
        return evalMember(static_cast<const MemberExpr &>(expr), nullptr);
    case ExprKind::Index:
        return evalIndex(static_cast<const IndexExpr &>(expr));
    case ExprKind::Call:
        return evalCall(static_cast<const CallExpr &>(expr));
    case ExprKind::Unary:
        return evalUnary(static_cast<const UnaryExpr &>(expr));
    case ExprKind::Set:
        return evalSet(static_cast<const SetExpr &>(expr));
    case ExprKind::Range:
        throw ScriptError(scriptMessage("Un intervalo solo puede aparecer en un conjunto"), expr.pos);
    case ExprKind::DataField:
        return evalDataField(static_cast<const DataFieldExpr &>(expr));
    case ExprKind::ReportVariable:
        return evalReportVariable(static_cast<const ReportVariableExpr &>(expr));
    default:
        return Value();
    }
}

Value Interpreter::lookupObject(const QString &key, SourcePos pos)
{
    QPointer<QObject> object;
    // Two distinct failures: the unit does not know the name, or it knows it but the object has
    // since been destroyed.
    if (!m_state.unit->findObject(key, object))
        fail("Identificador no declarado: '%1'", key, pos);
    if (!object)
        fail("El objeto '%1' ya no existe", key, pos);
    return m_state.unit->wrap(object.data());
}

Value Interpreter::evalName(const NameExpr &name)
{
    switch (name.resolved) {
    case NameKind::Local:
        return m_frame[name.slot];
    case NameKind::Global:
        return m_globals[size_t(name.slot)];
    case NameKind::Constant:
        return name.constant;
    case NameKind::Routine:
        // A routine or host function named without parentheses is called with no arguments.
        return invokeRoutine(*name.routine, {}, {});
    case NameKind::HostFunction:
        return invokeHost(*name.host, {}, {}, name.pos);
    case NameKind::ScriptObject: {
        const ScriptObjectEntry &entry = m_state.objects[size_t(name.slot)];
        if (!entry.object)
            fail("El objeto '%1' ya no existe", entry.name, name.pos);
        return m_state.unit->wrap(entry.object.data());
    }
    case NameKind::UnitObject:
        return lookupObject(name.unitObject, name.pos);
    case NameKind::WithMember:
        return evalWithMember(name, nullptr);
    case NameKind::Class:
        fail("Se esperaba una expresión y se encontró la clase '%1'", name.name, name.pos);
    case NameKind::Unresolved:
        break;
    }
    fail("Identificador no declarado: '%1'", name.name, name.pos);
}

// Arguments are evaluated once, before the search; each with object is tried from innermost to
// outermost, and only when none has the member does the name fall back to its normal meaning, with
// the argument count checked for routines and host functions.
Value Interpreter::evalWithMember(const NameExpr &name, const std::vector<ExprPtr> *argExprs)
{
    Args args;
    if (argExprs)
        args = evalArgs(*argExprs);
    for (int i = name.withCount - 1; i >= 0; --i) {
        const Value &object = m_frame[name.slot + i];
        bool found = false;
        // The found flag lets a missing member move on to the next with object instead of raising
        // an error.
        Value result = invokeMember(object, name.key, name.name, args, argExprs != nullptr, name.pos, &found);
        if (found)
            return result;
    }
    const NameExpr &fallback = *name.fallback;
    const int given = int(args.size());
    if (fallback.resolved == NameKind::Routine && argExprs) {
        const RoutineHeading &h = fallback.routine->heading;
        if (given < h.minArgs() || given > int(h.params.size()))
            fail("Número de parámetros incorrecto en la llamada a '%1'", h.name, name.pos);
        return invokeRoutine(*fallback.routine, *argExprs, std::move(args));
    }
    if (fallback.resolved == NameKind::HostFunction && argExprs) {
        const HostFunction &fn = *fallback.host;
        if (given < fn.minArgs || (fn.maxArgs >= 0 && given > fn.maxArgs))
            fail("Número de parámetros incorrecto en la llamada a '%1'", fn.name, name.pos);
        return invokeHost(fn, *argExprs, std::move(args), name.pos);
    }
    // A plain name used with arguments that resolves to neither kind of routine cannot be called.
    if (argExprs && !argExprs->empty())
        fail("'%1' no es una rutina", name.name, name.pos);
    return evalName(fallback);
}

Args Interpreter::evalArgs(const std::vector<ExprPtr> &argExprs)
{
    Args args;
    args.reserve(argExprs.size());
    for (const ExprPtr &arg : argExprs)
        args.push_back(eval(*arg));
    return args;
}

void Interpreter::copyBack(const std::vector<ExprPtr> &argExprs, const Args &args, const std::vector<bool> &byRef)
{
    // Stops at the shortest of the three lists, so default values appended for missing arguments
    // are never copied back.
    for (size_t i = 0; i < argExprs.size() && i < byRef.size() && i < args.size(); ++i)
        if (byRef[i])
            assign(*argExprs[i], args[i]);
}

Value Interpreter::invokeRoutine(const Routine &routine, const std::vector<ExprPtr> &argExprs, Args args)
{
    Value result = callRoutine(routine, args);
    std::vector<bool> byRef;
    for (const ParamDecl &param : routine.heading.params)
        byRef.push_back(param.byRef);
    copyBack(argExprs, args, byRef);
    return result;
}

Value Interpreter::invokeHost(const HostFunction &fn, const std::vector<ExprPtr> &argExprs, Args args, SourcePos pos)
{
    tick();
    // Only functions with a fixed maximum (maxArgs >= 0) get their arguments coerced and padded
    // from defaults; variadic ones receive them as given, and Variant or Object parameters are
    // never coerced.
    if (fn.maxArgs >= 0) {
        for (size_t i = 0; i < args.size() && i < fn.types.size(); ++i)
            if (fn.types[i] != int(TypeRef::Base::Variant) && fn.types[i] != int(TypeRef::Base::Object)) {
                TypeRef type;
                type.base = TypeRef::Base(fn.types[i]);
                args[i] = coerceTo(args[i], type);
            }
        while (args.size() < size_t(fn.maxArgs))
            args.push_back(fn.defaults[args.size()]);
    }
    const Value result = atHostBoundary(pos, [&] { return fn.call(args); });
    copyBack(argExprs, args, fn.byRef);
    if (!fn.isFunction)
        return Value();
    // The result is coerced to the declared type unless it is empty or null, so a null result
    // reaches the script unchanged.
    if (fn.resultType != int(TypeRef::Base::Variant) && fn.resultType != int(TypeRef::Base::Object)
        && !result.isEmptyOrNull()) {
        TypeRef type;
        type.base = TypeRef::Base(fn.resultType);
        return coerceTo(result, type);
    }
    return result;
}

Value Interpreter::evalCall(const CallExpr &call)
{
    // Method calls go through evalMember with the argument expressions; a bare name is dispatched
    // by how the compiler resolved it.
    if (call.callee->kind == ExprKind::Member)
        return evalMember(static_cast<const MemberExpr &>(*call.callee), &call.args);
    const auto &name = static_cast<const NameExpr &>(*call.callee);
    switch (name.resolved) {
    case NameKind::Routine:
        return invokeRoutine(*name.routine, call.args, evalArgs(call.args));
    case NameKind::HostFunction:
        return invokeHost(*name.host, call.args, evalArgs(call.args), call.pos);
    case NameKind::WithMember:
        return evalWithMember(name, &call.args);
    default:
        fail("'%1' no es una rutina", name.name, name.pos);
    }
}

QObject *Interpreter::requireObject(const Value &value, SourcePos pos)
{
    // Any non-object value other than empty/null is a type error, and empty/null or an object that
    // converts to null is a nil-reference error.
    if (!value.isObject() && !value.isEmptyOrNull())
        throw ScriptError(scriptMessage("Se esperaba un objeto y se encontró %1").arg(value.typeName()), pos);
    QObject *object = nullptr;
    try {
        object = value.toObject();
    } catch (ScriptError &e) {
        e.setPosIfUnknown(pos);
        throw;
    }
    if (!object)
        throw ScriptError(scriptMessage("Referencia a un objeto nil"), pos);
    return object;
}

// Resolves a member in a fixed order: free, then a class method, then a non-indexed class
// property, then a readable Qt meta-property under the member's name as written; with found given,
// a missing member returns an empty Value and clears found instead of failing.
Value Interpreter::invokeMember(const Value &objectValue, const QString &key, const QString &name, Args &args,
                                bool hasArgs, SourcePos pos, bool *found)
{
    QObject *self = requireObject(objectValue, pos);
    const ScriptClass *cls = objectValue.handle()->cls;
    const ScriptUnit &unit = *m_state.unit;
    if (found)
        *found = true;
    const std::optional<Value> result = atHostBoundary(pos, [&]() -> std::optional<Value> {
        if (key == QLatin1String("free")) {
            // Only what the script made itself is freed; the program's objects stay.
            objectValue.handle()->owned.reset();
            return Value();
        }
        if (const MethodDef *method = unit.findMethod(cls, key)) {
            if (int(args.size()) < method->minArgs || (method->maxArgs >= 0 && int(args.size()) > method->maxArgs))
                fail("Número de parámetros incorrecto en la llamada a '%1'", method->name, pos);
            tick();
            return method->call(self, args);
        }
        if (const PropertyDef *property = unit.findProperty(cls, key)) {
            if (hasArgs && !args.empty())
                fail("'%1' no es un método", property->name, pos);
            if (property->indexCount > 0)
                fail("Faltan los índices de la propiedad '%1'", property->name, pos);
            return property->get(self, {});
        }
        // Qt properties are only read when no arguments were given.
        if (!hasArgs || args.empty()) {
            const QByteArray qtName = name.toLatin1();
            const int index = self->metaObject()->indexOfProperty(qtName.constData());
            if (index >= 0)
                return Value::fromVariant(self->metaObject()->property(index).read(self));
        }
        return std::nullopt;
    });
    if (result)
        return *result;
    if (found) {
        *found = false;
        return Value();
    }
    fail("Miembro no declarado: '%1'", (cls ? cls->name() + QLatin1Char('.') : QString()) + name, pos);
}

Value Interpreter::evalMember(const MemberExpr &member, const std::vector<ExprPtr> *argExprs)
{
    // Class.Method calls go to the unit's class methods, with a null self and the argument count
    // checked against the method's limits.
    if (member.object->kind == ExprKind::Name
        && static_cast<const NameExpr &>(*member.object).resolved == NameKind::Class) {
        const ScriptClass *cls = static_cast<const NameExpr &>(*member.object).cls;
        const MethodDef *method = m_state.unit->findClassMethod(cls, member.key);
        if (!method)
            fail("Miembro no declarado: '%1'", cls->name() + QLatin1Char('.') + member.member, member.pos);
        Args args = argExprs ? evalArgs(*argExprs) : Args();
        if (int(args.size()) < method->minArgs || (method->maxArgs >= 0 && int(args.size()) > method->maxArgs))
            fail("Número de parámetros incorrecto en la llamada a '%1'", method->name, member.pos);
        return method->call(nullptr, args);
    }
    const Value object = eval(*member.object);
    Args args = argExprs ? evalArgs(*argExprs) : Args();
    return invokeMember(object, member.key, member.member, args, argExprs != nullptr, member.pos);
}

Value Interpreter::evalIndex(const IndexExpr &index)
{
    Args indices = evalArgs(index.indices);
    // An indexed property: Strings[i], FieldValues['X'], Fields[0]
    if (index.target->kind == ExprKind::Member) {
        const auto &member = static_cast<const MemberExpr &>(*index.target);
        const bool isClass = member.object->kind == ExprKind::Name
            && static_cast<const NameExpr &>(*member.object).resolved == NameKind::Class;
        if (!isClass) {
            const Value object = eval(*member.object);
            if (object.isObject()) {
                QObject *self = requireObject(object, member.pos);
                const PropertyDef *property = m_state.unit->findProperty(object.handle()->cls, member.key);
                if (property && property->indexCount > 0) {
                    if (int(indices.size()) != property->indexCount)
                        fail("Número de índices incorrecto en '%1'", property->name, index.pos);
                    return property->get(self, indices);
                }
            }
        }
    }
    const Value base = eval(*index.target);
    if (base.isArray()) {
        Value current = base;
        for (const Value &i : indices) {
            if (!current.isArray())
                throw ScriptError(scriptMessage("Demasiados índices"), index.pos);
            const ArrayData &data = *current.arrayData();
            // Each index is offset by the array's low bound: with low 1, index 3 reads items[2];
            // several indices walk nested arrays one level each.
            const qint64 at = i.toInt() - data.low;
            if (at < 0 || at >= qint64(data.items.size()))
                throw ScriptError(scriptMessage("Índice fuera de los límites: %1").arg(i.toInt()), index.pos);
            current = data.items[size_t(at)];
        }
        return current;
    }
    if (base.isString()) {
        if (indices.size() != 1)
            throw ScriptError(scriptMessage("Demasiados índices"), index.pos);
        const qint64 at = indices[0].toInt();
        // Strings are indexed from 1, so 'abc'[1] gives 'a' and 0 is out of bounds.
        if (at < 1 || at > base.rawString().size())
            throw ScriptError(scriptMessage("Índice fuera de los límites: %1").arg(at), index.pos);
        return Value(QString(base.rawString().at(int(at - 1))));
    }
    if (base.isObject()) {
        QObject *self = requireObject(base, index.pos);
        const PropertyDef *property = m_state.unit->defaultProperty(base.handle()->cls);
        if (!property)
            throw ScriptError(scriptMessage("La clase %1 no tiene propiedad por defecto").arg(base.typeName()), index.pos);
        return property->get(self, indices);
    }
    throw ScriptError(scriptMessage("No se puede indexar un valor de tipo %1").arg(base.typeName()), index.pos);
}

Value Interpreter::evalUnary(const UnaryExpr &unary)
{
    const Value v = eval(*unary.operand);
    switch (unary.op) {
    case Op::Not:
        // not on an integer is bitwise; on null it stays null; anything else is negated as a
        // boolean.
        if (v.type() == ValueType::Integer)
            return Value(~v.rawInt());
        if (v.isNull())
            return Value::null();
        return Value(!v.toBool());
    case Op::Neg:
        // Negates through unsigned arithmetic so the smallest 64-bit integer wraps to itself
        // instead of overflowing a signed value.
        if (v.type() == ValueType::Integer)
            return Value(qint64(0 - quint64(v.rawInt())));
        if (v.isNull())
            return Value::null();
        if (v.type() == ValueType::Double)
            return Value(-v.rawDouble());
        return binaryOperation(Op::Sub, Value(qint64(0)), v);
    default:
        // Any other unary operator is evaluated as 0 + operand.
        return binaryOperation(Op::Add, Value(qint64(0)), v);
    }
}

Value Interpreter::evalBinary(const BinaryExpr &binary)
{
    if (binary.op == Op::In) {
        const Value left = eval(*binary.left);
        return Value(evalIn(left, *binary.right));
    }
    DepthGuard depth(*this, binary.pos);
    // When both sides are integral and evaluate as integers, the operation runs on raw integers
    // without building intermediate Values.
    if (binary.left->integral && binary.right->integral) {
        qint64 a = 0, b = 0;
        if (evalInteger(*binary.left, a) && evalInteger(*binary.right, b)) {
            try {
                return binaryOperation(binary.op, Value(a), Value(b));
            } catch (ScriptError &e) {
                e.setPosIfUnknown(binary.pos);
                throw;
            }
        }
    }
    const Value left = eval(*binary.left);
    // Short-circuit only applies when the left value is a Boolean; with integers, and and or
    // evaluate both sides.
    if (left.type() == ValueType::Boolean) {  // boolean evaluation stops as soon as the result is known
        if (binary.op == Op::And && !left.rawInt())
            return Value(false);
        if (binary.op == Op::Or && left.rawInt())
            return Value(true);
    }
    const Value right = eval(*binary.right);
    try {
        return binaryOperation(binary.op, left, right);
    } catch (ScriptError &e) {
        e.setPosIfUnknown(binary.pos);
        throw;
    }
}

// Returns false, leaving the caller to fall back to eval, whenever a literal, constant or variable
// reached here does not currently hold an Integer, or the expression kind is not handled.
bool Interpreter::evalInteger(const Expr &expr, qint64 &out)
{
    const Value *held = nullptr;
    switch (expr.kind) {
    case ExprKind::Literal:
        held = &static_cast<const LiteralExpr &>(expr).value;
        break;
    case ExprKind::Name: {
        const auto &name = static_cast<const NameExpr &>(expr);
        held = name.resolved == NameKind::Constant ? &name.constant : &slotOf(name);
        break;
    }
    case ExprKind::Unary: {
        qint64 operand = 0;
        if (!evalInteger(*static_cast<const UnaryExpr &>(expr).operand, operand))
            return false;
        out = qint64(0 - quint64(operand));
        return true;
    }
    case ExprKind::Binary: {
        const auto &binary = static_cast<const BinaryExpr &>(expr);
        DepthGuard depth(*this, binary.pos);
        qint64 a = 0, b = 0;
        if (!evalInteger(*binary.left, a) || !evalInteger(*binary.right, b))
            return false;
        try {
            out = integerArithmetic(binary.op, a, b);
        } catch (ScriptError &e) {
            e.setPosIfUnknown(binary.pos);
            throw;
        }
        return true;
    }
    default:
        return false;
    }
    if (held->type() != ValueType::Integer)
        return false;
    out = held->rawInt();
    return true;
}

bool Interpreter::assignInteger(const Expr &target, const Expr &value)
{
    if (target.kind != ExprKind::Name)
        return false;
    const auto &name = static_cast<const NameExpr &>(target);
    // Only local or global variables declared Integer take the fast path; every other target goes
    // through assign and coerceTo.
    if ((name.resolved != NameKind::Local && name.resolved != NameKind::Global) || !name.type
        || name.type->base != TypeRef::Base::Integer)
        return false;
    qint64 result = 0;
    if (!evalInteger(value, result))
        return false;
    slotOf(name).setInteger(result);
    return true;
}

bool Interpreter::evalIn(const Value &value, const Expr &setExpr)
{
    // A literal set is tested item by item without building an array, stopping at the first match;
    // ranges include both ends.
    if (setExpr.kind == ExprKind::Set) {
        for (const ExprPtr &item : static_cast<const SetExpr &>(setExpr).items) {
            if (item->kind == ExprKind::Range) {
                const auto &range = static_cast<const RangeExpr &>(*item);
                if (binaryOperation(Op::Ge, value, eval(*range.low)).toBool()
                    && binaryOperation(Op::Le, value, eval(*range.high)).toBool())
                    return true;
            } else if (valuesEqual(value, eval(*item))) {
                return true;
            }
        }
        return false;
    }
    const Value set = eval(setExpr);
    // Any other right-hand side must evaluate to an array, which is scanned for an equal element.
    if (!set.isArray())
        throw ScriptError(scriptMessage("Se esperaba un conjunto"), setExpr.pos);
    for (const Value &item : set.arrayData()->items)
        if (valuesEqual(value, item))
            return true;
    return false;
}

Value Interpreter::evalSet(const SetExpr &set)
{
    auto data = std::make_shared<ArrayData>();
    for (const ExprPtr &item : set.items) {
        if (item->kind == ExprKind::Range) {
            const auto &range = static_cast<const RangeExpr &>(*item);
            const qint64 low = eval(*range.low).toInt();
            const qint64 high = eval(*range.high).toInt();
            // A range may hold at most 65537 values: [1..65537] is accepted and [1..65538] throws;
            // a range with high below low adds nothing.
            if (high - low > 65536)
                throw ScriptError(scriptMessage("Conjunto demasiado grande"), item->pos);
            for (qint64 i = low; i <= high; ++i)
                data->items.emplace_back(i);
        } else {
            data->items.push_back(eval(*item));
        }
    }
    return Value::array(std::move(data));
}

Value Interpreter::evalDataField(const DataFieldExpr &field)
{
    // The script's own objects are looked up first by lowercase name, then the unit's objects.
    const QString key = field.dataSet.toLower();
    QObject *object = nullptr;
    const auto own = m_state.objectIndex.constFind(key);
    if (own != m_state.objectIndex.constEnd()) {
        object = m_state.objects[size_t(*own)].object.data();
    } else {
        QPointer<QObject> found;
        if (m_state.unit->findObject(key, found))
            object = found.data();
    }
    auto *dataSet = qobject_cast<DataSetAdapter *>(object);
    if (!dataSet)
        fail("Conjunto de datos no declarado: '%1'", field.dataSet, field.pos);
    const int index = dataSet->fieldIndex(field.field);
    if (index < 0)
        fail("Campo no encontrado: '%1'", field.dataSet + QStringLiteral(".\"") + field.field + QLatin1Char('"'), field.pos);
    return Value::fromVariant(dataSet->fieldValue(index));
}

Value Interpreter::evalReportVariable(const ReportVariableExpr &variable)
{
    Value value;
    // The report-variable callback is optional; without it, or when it declines the name, the
    // variable is undeclared.
    if (m_state.reportVariables && m_state.reportVariables(variable.name, value))
        return value;
    fail("Variable no declarada: '%1'", variable.name, variable.pos);
}

// ---------------------------------------------------------------- assignment

void Interpreter::assign(const Expr &target, const Value &value)
{
    // Local and global names are coerced to their declared types; a with-member name is set on the
    // innermost with object that has a settable non-indexed property, and otherwise on its
    // fallback variable.
    switch (target.kind) {
    case ExprKind::Name: {
        const auto &name = static_cast<const NameExpr &>(target);
        if (name.resolved == NameKind::Local || name.resolved == NameKind::Global) {
            Value &slot = slotOf(name);
            slot = name.type ? coerceTo(value, *name.type) : value;
            return;
        }
        if (name.resolved == NameKind::WithMember) {
            for (int i = name.withCount - 1; i >= 0; --i) {
                const Value &object = m_frame[name.slot + i];
                QObject *self = requireObject(object, name.pos);
                const PropertyDef *property = m_state.unit->findProperty(object.handle()->cls, name.key);
                if (property && property->indexCount == 0 && property->set) {
                    property->set(self, {}, value);
                    return;
                }
            }
            if (name.fallback->resolved == NameKind::Local || name.fallback->resolved == NameKind::Global) {
                assign(*name.fallback, value);
                return;
            }
        }
        fail("No se puede asignar a '%1'", name.name, name.pos);
    }
    case ExprKind::Member:
        assignMember(static_cast<const MemberExpr &>(target), value);
        return;
    case ExprKind::Index:
        assignIndex(static_cast<const IndexExpr &>(target), value);
        return;
    default:
        throw ScriptError(scriptMessage("No se puede asignar a esta expresión"), target.pos);
    }
}

void Interpreter::assignMember(const MemberExpr &target, const Value &value)
{
    const Value object = eval(*target.object);
    QObject *self = requireObject(object, target.pos);
    // A property from the class table must have a setter and no indices; without one, a writable
    // Qt meta-property of the same name is used instead.
    const PropertyDef *property = m_state.unit->findProperty(object.handle()->cls, target.key);
    const bool done = atHostBoundary(target.pos, [&] {
        if (property) {
            if (!property->set || property->indexCount > 0)
                fail("La propiedad '%1' es de solo lectura", property->name, target.pos);
            property->set(self, {}, value);
            return true;
        }
        const QByteArray qtName = target.member.toLatin1();
        const int index = self->metaObject()->indexOfProperty(qtName.constData());
        if (index >= 0 && self->metaObject()->property(index).isWritable()) {
            self->metaObject()->property(index).write(self, value.toVariant());
            return true;
        }
        return false;
    });
    if (done)
        return;
    fail("Miembro no declarado: '%1'", object.typeName() + QLatin1Char('.') + target.member, target.pos);
}

void Interpreter::assignIndex(const IndexExpr &target, const Value &value)
{
    Args indices = evalArgs(target.indices);
    // An indexed property such as Strings[i] is set directly; otherwise the target is evaluated
    // again below as an array, string or object.
    if (target.target->kind == ExprKind::Member) {
        const auto &member = static_cast<const MemberExpr &>(*target.target);
        const Value object = eval(*member.object);
        if (object.isObject()) {
            QObject *self = requireObject(object, member.pos);
            const PropertyDef *property = m_state.unit->findProperty(object.handle()->cls, member.key);
            if (property && property->indexCount > 0) {
                if (!property->set)
                    fail("La propiedad '%1' es de solo lectura", property->name, member.pos);
                if (int(indices.size()) != property->indexCount)
                    fail("Número de índices incorrecto en '%1'", property->name, target.pos);
                property->set(self, indices, value);
                return;
            }
        }
    }
    Value base = eval(*target.target);
    if (base.isArray()) {
        // Writes go through the ArrayData pointer that base holds, cell by cell down the nested
        // arrays, and the stored value passes through storedInArray.
        ArrayData *data = base.arrayData().get();
        for (size_t k = 0; k < indices.size(); ++k) {
            const qint64 at = indices[k].toInt() - data->low;
            if (at < 0 || at >= qint64(data->items.size()))
                throw ScriptError(scriptMessage("Índice fuera de los límites: %1").arg(indices[k].toInt()), target.pos);
            Value &cell = data->items[size_t(at)];
            if (k + 1 == indices.size()) {
                cell = storedInArray(value);
                return;
            }
            if (!cell.isArray())
                throw ScriptError(scriptMessage("Demasiados índices"), target.pos);
            data = cell.arrayData().get();
        }
        return;
    }
    if (base.isString()) {
        if (indices.size() != 1)
            throw ScriptError(scriptMessage("Demasiados índices"), target.pos);
        // Strings are rebuilt with one character replaced and assigned back to the target
        // expression, so that expression must itself be assignable; an empty replacement stores a
        // null character.
        QString text = base.rawString();
        const qint64 at = indices[0].toInt();
        if (at < 1 || at > text.size())
            throw ScriptError(scriptMessage("Índice fuera de los límites: %1").arg(at), target.pos);
        const QString replacement = value.toString();
        text[int(at - 1)] = replacement.isEmpty() ? QChar() : replacement.at(0);
        assign(*target.target, Value(text));
        return;
    }
    if (base.isObject()) {
        QObject *self = requireObject(base, target.pos);
        // An object indexed directly must have a default property with a setter.
        const PropertyDef *property = m_state.unit->defaultProperty(base.handle()->cls);
        if (!property || !property->set)
            throw ScriptError(scriptMessage("La clase %1 no tiene propiedad por defecto").arg(base.typeName()), target.pos);
        property->set(self, indices, value);
        return;
    }
    throw ScriptError(scriptMessage("No se puede indexar un valor de tipo %1").arg(base.typeName()), target.pos);
}

} // namespace parvela::script
