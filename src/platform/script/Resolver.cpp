/*
 * Binds the names of a parsed program, or of one report expression, to frame slots, global slots,
 * constants, script routines, host objects and unit declarations, and writes the bindings into the
 * syntax tree. declareGlobals builds the global scope first. Each routine body and the main block
 * are then walked with their own local scope and slot counter. m_locals, m_frameSize and m_routine
 * point at the walk in progress and are reset to null when it ends. Constant values come from the
 * evaluator passed in. Script routines that have bodies are published into the shared state's
 * routines table, and every resolved expression is marked as integral or not.
 */
#include "platform/script/Resolver.h"
#include "platform/script/Interpreter.h"

namespace parvela::script {

namespace {
[[noreturn]] void failAt(const char *message, const QString &arg, SourcePos pos)
{
    throw ScriptError(scriptMessage(message).arg(arg), pos);
}
} // namespace

Resolver::Resolver(ScriptState &state, ConstantEvaluator evalConstant)
    : m_state(state), m_evalConstant(std::move(evalConstant))
{
}

int Resolver::allocateSlot()
{
    // m_frameSize must point at the counter of the current walk, and every entry point sets it
    // before walking.
    return (*m_frameSize)++;
}

void Resolver::resolveProgram(Program &program)
{
    declareGlobals(program);
    for (auto &routine : program.routines)
        if (routine->body)
            resolveRoutine(*routine);
    // The main block is walked with an empty local scope, so its names resolve against the globals
    // and later lookups. Its slots, which come only from with statements, are counted into
    // mainFrameSize.
    if (program.main) {
        int frameSize = 0;
        Scope none;
        m_locals = &none;
        m_frameSize = &frameSize;
        resolveStmt(*program.main);
        program.mainFrameSize = frameSize;
        m_locals = nullptr;
        m_frameSize = nullptr;
    }
}

void Resolver::resolveExpression(Expr &expr, Program *program)
{
    // With a null program, names bind only to what m_globals already holds, the script's objects
    // and the unit's declarations. The frame count of the expression is not kept.
    if (program)
        declareGlobals(*program);
    int frameSize = 0;
    Scope none;
    m_locals = &none;
    m_frameSize = &frameSize;
    resolveExpr(expr);
    m_locals = nullptr;
    m_frameSize = nullptr;
}

void Resolver::declareConstants(std::vector<ConstDecl> &consts, Scope &scope)
{
    // Each constant is resolved before its own entry is inserted, so it can use constants declared
    // earlier but not itself or later ones.
    for (ConstDecl &c : consts) {
        resolveExpr(*c.valueExpr);
        requireConstant(*c.valueExpr);
        c.value = m_evalConstant(*c.valueExpr);
        Entry entry;
        entry.kind = NameKind::Constant;
        entry.constant = c.value;
        scope.insert(c.name.toLower(), entry);
    }
}

void Resolver::declareGlobals(Program &program)
{
    // Global names are resolved with an empty local scope and a throwaway slot counter. Constants,
    // parameter defaults and global initializers have no locals to see.
    m_globals.clear();
    Scope none;
    int unusedFrame = 0;
    m_locals = &none;
    m_frameSize = &unusedFrame;
    declareConstants(program.consts, m_globals);
    // Routines before the bodies are resolved, so that a routine may call one declared after it.
    for (auto &routine : program.routines) {
        const QString key = routine->heading.name.toLower();
        const auto existing = m_globals.constFind(key);
        // A heading without a body acts as a forward declaration. A later declaration that has a
        // body replaces its entry, while a second body for the same name is an error.
        if (existing != m_globals.constEnd() && existing->routine && existing->routine->body && routine->body)
            failAt("Identificador redeclarado: '%1'", routine->heading.name, routine->heading.pos);
        // The entry is inserted when the name is new or this declaration has a body, so a bodiless
        // heading never displaces a routine that is already complete.
        if (existing == m_globals.constEnd() || routine->body) {
            Entry entry;
            entry.kind = NameKind::Routine;
            entry.routine = routine.get();
            m_globals.insert(key, entry);
        }
        for (ParamDecl &param : routine->heading.params) {
            if (!param.hasDefault)
                continue;
            // Parameter defaults must be constant expressions and are computed once, here, not at
            // each call.
            resolveExpr(*param.defaultExpr);
            requireConstant(*param.defaultExpr);
            param.defaultValue = m_evalConstant(*param.defaultExpr);
        }
    }
    // Global variables get their own slots from 0 in declaration order, apart from any frame. An
    // initializer is resolved before its variable is inserted, so it sees earlier globals, all
    // constants and all routines.
    int slot = 0;
    for (VarDecl &var : program.globals) {
        const QString key = var.name.toLower();
        if (m_globals.contains(key))
            failAt("Identificador redeclarado: '%1'", var.name, var.pos);
        if (var.init)
            resolveExpr(*var.init);
        var.slot = slot++;
        Entry entry;
        entry.kind = NameKind::Global;
        entry.slot = var.slot;
        entry.type = &var.type;
        m_globals.insert(key, entry);
    }
    // If a routine's entry still points at a bodiless heading once every declaration is read, that
    // forward declaration was never completed. For example, "procedure P; forward;" with no later
    // body for P fails here.
    for (auto &routine : program.routines) {
        const Entry entry = m_globals.value(routine->heading.name.toLower());
        if (entry.routine == routine.get() && !routine->body)
            failAt("Falta el cuerpo de la rutina '%1'", routine->heading.name, routine->heading.pos);
    }
    // Only the declaration that owns the entry and has a body goes into m_state.routines, the
    // table that Script::declares and Script::call read.
    for (auto &routine : program.routines) {
        const QString key = routine->heading.name.toLower();
        if (m_globals.value(key).kind == NameKind::Routine && m_globals.value(key).routine == routine.get()
            && routine->body)
            m_state.routines.insert(key, routine.get());
    }
    m_locals = nullptr;
    m_frameSize = nullptr;
}

void Resolver::resolveRoutine(Routine &routine)
{
    // Slots are numbered with parameters first, then Result for a function, then local variables;
    // constants take no slot. For "function F(a, b: integer): integer; var x", the slots are a=0,
    // b=1, Result=2 and x=3.
    Scope locals;
    int frameSize = 0;
    m_locals = &locals;
    m_frameSize = &frameSize;
    m_routine = &routine;
    auto declare = [&](const QString &name, SourcePos pos, const TypeRef *type) {
        const QString key = name.toLower();
        if (locals.contains(key))
            failAt("Identificador redeclarado: '%1'", name, pos);
        Entry entry;
        entry.kind = NameKind::Local;
        entry.slot = allocateSlot();
        entry.type = type;
        locals.insert(key, entry);
        return entry.slot;
    };
    for (const ParamDecl &param : routine.heading.params)
        declare(param.name, routine.heading.pos, &param.type);
    if (routine.heading.isFunction)
        routine.resultSlot = declare(QStringLiteral("Result"), routine.heading.pos, &routine.heading.result);
    declareConstants(routine.consts, locals);
    for (VarDecl &var : routine.locals) {
        // A local's initializer is resolved before the local is declared, so it sees parameters,
        // Result and earlier locals only.
        if (var.init)
            resolveExpr(*var.init);
        var.slot = declare(var.name, var.pos, &var.type);
    }
    resolveStmt(*routine.body);
    // The frame size is read after the body because with statements inside it add slots.
    routine.frameSize = frameSize;
    m_locals = nullptr;
    m_frameSize = nullptr;
    m_routine = nullptr;
}

void Resolver::resolveStmts(std::vector<StmtPtr> &stmts)
{
    for (auto &stmt : stmts)
        resolveStmt(*stmt);
}

void Resolver::resolveStmt(Stmt &stmt)
{
    switch (stmt.kind) {
    case StmtKind::Empty:
        break;
    case StmtKind::Break:
    case StmtKind::Continue:
        // m_loopDepth counts the for, while and repeat statements that enclose this point. It is 0
        // at the start of each body and of the main block.
        if (m_loopDepth == 0)
            failAt("'%1' fuera de un bucle", stmt.kind == StmtKind::Break ? QStringLiteral("Break") : QStringLiteral("Continue"), stmt.pos);
        break;
    case StmtKind::Compound:
        resolveStmts(static_cast<CompoundStmt &>(stmt).body);
        break;
    case StmtKind::Assign: {
        auto &s = static_cast<AssignStmt &>(stmt);
        // The target is resolved as a target, so a function's own name here binds to its Result
        // slot.
        resolveExpr(*s.target, true);
        resolveExpr(*s.value);
        // Only plain-name targets are checked here. Assigning to a constant, routine, object, host
        // function or class is rejected.
        if (s.target->kind == ExprKind::Name) {
            const auto &name = static_cast<const NameExpr &>(*s.target);
            const NameKind k = name.resolved;
            if (k != NameKind::Local && k != NameKind::Global && k != NameKind::WithMember)
                failAt("No se puede asignar a '%1'", name.name, name.pos);
        }
        break;
    }
    case StmtKind::Call:
        resolveExpr(*static_cast<CallStmt &>(stmt).expr);
        break;
    case StmtKind::If: {
        auto &s = static_cast<IfStmt &>(stmt);
        resolveExpr(*s.condition);
        resolveStmt(*s.thenBranch);
        if (s.elseBranch)
            resolveStmt(*s.elseBranch);
        break;
    }
    case StmtKind::Case: {
        auto &s = static_cast<CaseStmt &>(stmt);
        resolveExpr(*s.selector);
        for (CaseBranch &branch : s.branches) {
            for (auto &label : branch.labels)
                resolveExpr(*label);
            resolveStmt(*branch.body);
        }
        resolveStmts(s.elseBody);
        break;
    }
    case StmtKind::For: {
        auto &s = static_cast<ForStmt &>(stmt);
        resolveExpr(*s.variable, true);
        const auto &var = static_cast<const NameExpr &>(*s.variable);
        // Inside a with block, every name that is not a routine local becomes WithMember. There,
        // only locals qualify as a control variable.
        if (var.resolved != NameKind::Local && var.resolved != NameKind::Global)
            failAt("La variable de control debe ser una variable: '%1'", var.name, var.pos);
        resolveExpr(*s.from);
        resolveExpr(*s.to);
        ++m_loopDepth;
        resolveStmt(*s.body);
        --m_loopDepth;
        break;
    }
    case StmtKind::While: {
        auto &s = static_cast<WhileStmt &>(stmt);
        resolveExpr(*s.condition);
        ++m_loopDepth;
        resolveStmt(*s.body);
        --m_loopDepth;
        break;
    }
    case StmtKind::Repeat: {
        auto &s = static_cast<RepeatStmt &>(stmt);
        ++m_loopDepth;
        resolveStmts(s.body);
        --m_loopDepth;
        // The condition of repeat is resolved outside the loop depth because it follows the body.
        resolveExpr(*s.condition);
        break;
    }
    case StmtKind::Exit: {
        auto &s = static_cast<ExitStmt &>(stmt);
        if (s.result) {
            // m_routine is null in the main block, so "Exit(value)" is rejected there. It is also
            // rejected in procedures.
            if (!m_routine || !m_routine->heading.isFunction)
                throw ScriptError(scriptMessage("Exit con valor fuera de una función"), s.pos);
            resolveExpr(*s.result);
            // The result slot and type are recorded so that Exit can store its value as an
            // assignment to Result would.
            s.resultSlot = m_routine->resultSlot;
            s.resultType = &m_routine->heading.result;
        }
        break;
    }
    case StmtKind::Try: {
        auto &s = static_cast<TryStmt &>(stmt);
        resolveStmts(s.body);
        resolveStmts(s.handler);
        break;
    }
    case StmtKind::Raise: {
        auto &s = static_cast<RaiseStmt &>(stmt);
        if (s.value)
            resolveExpr(*s.value);
        break;
    }
    case StmtKind::With: {
        auto &s = static_cast<WithStmt &>(stmt);
        // The with objects are resolved in the enclosing context, before any of their slots exist.
        for (auto &object : s.objects)
            resolveExpr(*object);
        const int savedCount = m_withCount;
        const int savedFirst = m_withFirstSlot;
        // Each object gets a new slot from the current counter, and slots are never given back.
        // Two consecutive withs of one object each in the main block make mainFrameSize 2.
        s.firstSlot = *m_frameSize;
        // Nested withs keep the outermost one's first slot and add their object counts. A name
        // inside them is given that first slot and the total count.
        if (m_withCount == 0)
            m_withFirstSlot = s.firstSlot;
        for (size_t i = 0; i < s.objects.size(); ++i)
            allocateSlot();
        m_withCount += int(s.objects.size());
        resolveStmt(*s.body);
        // The outer with state is restored so the names after this statement are no longer treated
        // as with members.
        m_withCount = savedCount;
        m_withFirstSlot = savedFirst;
        break;
    }
    }
}

bool Resolver::bindStatic(NameExpr &name, bool asTarget)
{
    // The lookup order is: locals, then the function's own name as a target, then globals, then
    // script objects, then objects of the unit, then host functions, then classes. An earlier
    // match shadows every later one.
    auto apply = [&](const Entry &entry) {
        name.resolved = entry.kind;
        name.slot = entry.slot;
        name.type = entry.type;
        name.constant = entry.constant;
        name.routine = entry.routine;
    };
    if (m_locals) {
        const auto local = m_locals->constFind(name.key);
        if (local != m_locals->constEnd()) {
            apply(*local);
            return true;
        }
    }
    // Assigning to the function's own name sets its result.
    if (asTarget && m_routine && m_routine->heading.isFunction && name.key == m_routine->heading.name.toLower()) {
        name.resolved = NameKind::Local;
        name.slot = m_routine->resultSlot;
        name.type = &m_routine->heading.result;
        return true;
    }
    const auto global = m_globals.constFind(name.key);
    if (global != m_globals.constEnd()) {
        apply(*global);
        return true;
    }
    const auto object = m_state.objectIndex.constFind(name.key);
    if (object != m_state.objectIndex.constEnd()) {
        name.resolved = NameKind::ScriptObject;
        // The slot is the object's index in m_state.objects.
        name.slot = *object;
        return true;
    }
    QPointer<QObject> unitObject;
    if (m_state.unit->findObject(name.key, unitObject)) {
        name.resolved = NameKind::UnitObject;
        // A unit object is bound by its name, not by the pointer found here.
        name.unitObject = name.key;
        return true;
    }
    if (const HostFunction *host = m_state.unit->findFunction(name.key)) {
        name.resolved = NameKind::HostFunction;
        name.host = host;
        return true;
    }
    if (const ScriptClass *cls = m_state.unit->findClass(name.key)) {
        name.resolved = NameKind::Class;
        name.cls = cls;
        return true;
    }
    return false;
}

void Resolver::resolveName(NameExpr &name, bool asTarget)
{
    const bool isLocal = m_locals && m_locals->contains(name.key);
    // Any non-local name in a with block may be a member of one of the with objects, so it is not
    // reported as undeclared here. Its static binding is kept as a fallback even when bindStatic
    // finds nothing.
    if (m_withCount > 0 && !isLocal) {
        auto fallback = std::make_unique<NameExpr>(name.pos, name.name);
        bindStatic(*fallback, asTarget);
        name.resolved = NameKind::WithMember;
        name.slot = m_withFirstSlot;
        name.withCount = m_withCount;
        name.fallback = std::move(fallback);
        return;
    }
    if (!bindStatic(name, asTarget))
        failAt("Identificador no declarado: '%1'", name.name, name.pos);
}

void Resolver::checkArgCount(int given, int min, int max, const QString &name, SourcePos pos)
{
    // A negative max means no upper limit. For example, given 3 with min 1 and max 2 fails.
    if (given < min || (max >= 0 && given > max))
        failAt("Número de parámetros incorrecto en la llamada a '%1'", name, pos);
}

void Resolver::checkCall(CallExpr &call)
{
    // Calls through a member or an index are not checked here.
    if (call.callee->kind != ExprKind::Name)
        return;
    const auto &name = static_cast<const NameExpr &>(*call.callee);
    const int given = int(call.args.size());
    if (name.resolved == NameKind::Routine) {
        const RoutineHeading &h = name.routine->heading;
        checkArgCount(given, h.minArgs(), int(h.params.size()), h.name, call.pos);
        for (size_t i = 0; i < h.params.size() && i < call.args.size(); ++i) {
            const ExprKind k = call.args[i]->kind;
            // A var parameter needs a name, index or member as its argument. With "procedure P(var
            // n: integer)", the call "P(1)" fails.
            if (h.params[i].byRef && k != ExprKind::Name && k != ExprKind::Index && k != ExprKind::Member)
                failAt("Se esperaba una variable en el parámetro '%1'", h.params[i].name, call.args[i]->pos);
        }
    } else if (name.resolved == NameKind::HostFunction) {
        checkArgCount(given, name.host->minArgs, name.host->maxArgs, name.host->name, call.pos);
    } else if (name.resolved != NameKind::WithMember) {
        failAt("'%1' no es una rutina", name.name, name.pos);
    }
}

void Resolver::requireConstant(const Expr &expr)
{
    // Constant expressions are literals, declared constants, and unary or binary operations on
    // them. For example, "const B = A * 2" passes when A is a constant, and any call or variable
    // fails.
    switch (expr.kind) {
    case ExprKind::Literal:
        return;
    case ExprKind::Name: {
        const auto &n = static_cast<const NameExpr &>(expr);
        if (n.resolved == NameKind::Constant)
            return;
        break;
    }
    case ExprKind::Unary:
        requireConstant(*static_cast<const UnaryExpr &>(expr).operand);
        return;
    case ExprKind::Binary:
        requireConstant(*static_cast<const BinaryExpr &>(expr).left);
        requireConstant(*static_cast<const BinaryExpr &>(expr).right);
        return;
    default:
        break;
    }
    throw ScriptError(scriptMessage("Se esperaba una expresión constante"), expr.pos);
}

void Resolver::resolveExpr(Expr &expr, bool asTarget)
{
    switch (expr.kind) {
    case ExprKind::Literal:
    case ExprKind::DataField:
    case ExprKind::ReportVariable:
        break;
    case ExprKind::Name:
        resolveName(static_cast<NameExpr &>(expr), asTarget);
        break;
    case ExprKind::Member:
        // Only the object is resolved; the member name is left for run time.
        resolveExpr(*static_cast<MemberExpr &>(expr).object);
        break;
    case ExprKind::Index: {
        auto &e = static_cast<IndexExpr &>(expr);
        // asTarget is passed through, so "F[i] := x" inside function F binds F to its Result slot.
        resolveExpr(*e.target, asTarget);
        for (auto &index : e.indices)
            resolveExpr(*index);
        break;
    }
    case ExprKind::Call: {
        auto &e = static_cast<CallExpr &>(expr);
        resolveExpr(*e.callee);
        for (auto &arg : e.args)
            resolveExpr(*arg);
        checkCall(e);
        break;
    }
    case ExprKind::Unary:
        resolveExpr(*static_cast<UnaryExpr &>(expr).operand);
        break;
    case ExprKind::Binary:
        resolveExpr(*static_cast<BinaryExpr &>(expr).left);
        resolveExpr(*static_cast<BinaryExpr &>(expr).right);
        break;
    case ExprKind::Set:
        for (auto &item : static_cast<SetExpr &>(expr).items)
            resolveExpr(*item);
        break;
    case ExprKind::Range:
        resolveExpr(*static_cast<RangeExpr &>(expr).low);
        resolveExpr(*static_cast<RangeExpr &>(expr).high);
        break;
    }
    // This runs after the children are resolved because isIntegral reads their integral flags.
    expr.integral = isIntegral(expr);
}

bool Resolver::isIntegral(const Expr &expr)
{
    switch (expr.kind) {
    case ExprKind::Literal:
        // For example, "-3" is integral, while "-x" with x a double variable is not. A WithMember
        // name is never integral.
        return static_cast<const LiteralExpr &>(expr).value.type() == ValueType::Integer;
    case ExprKind::Name: {
        const auto &name = static_cast<const NameExpr &>(expr);
        if (name.resolved == NameKind::Constant)
            return name.constant.type() == ValueType::Integer;
        return (name.resolved == NameKind::Local || name.resolved == NameKind::Global) && name.type
            && name.type->base == TypeRef::Base::Integer;
    }
    case ExprKind::Unary: {
        const auto &unary = static_cast<const UnaryExpr &>(expr);
        return unary.op == Op::Neg && unary.operand->integral;
    }
    case ExprKind::Binary: {
        const auto &binary = static_cast<const BinaryExpr &>(expr);
        // A binary expression is integral only when isIntegerArithmetic accepts its operator and
        // both sides are integral.
        return isIntegerArithmetic(binary.op) && binary.left->integral && binary.right->integral;
    }
    default:
        return false;
    }
}

} // namespace parvela::script
