#pragma once

#include "platform/script/ScriptState.h"

namespace parvela::script {

// The tree-walking evaluator of a compiled program. Each call of a script routine gets a frame of
// value slots; nesting of calls and of statements is bounded, and an optional budget bounds the
// number of steps of one run, so a script can neither overflow the machine stack nor run forever
// when the host asks for a limit.
class Interpreter {
public:
    explicit Interpreter(ScriptState &state);

    // Sets up the global variables (their initial values are computed here).
    void initializeGlobals();
    Value callRoutine(const Routine &routine, Args &args);
    void runMain();
    Value evaluate(const Expr &expr);
    // A constant expression during compilation.
    Value evaluateConstant(const Expr &expr);

    // The message of the exception being handled by an except block ("" outside one).
    static QString currentExceptionMessage();

private:
    enum class Flow { Normal, Break, Continue, Exit };
    friend void chargeScriptSteps(qint64 steps);
    class ActiveRun;
    class FrameScope;
    struct DepthGuard;

    Flow exec(const Stmt &stmt);
    Flow execList(const std::vector<StmtPtr> &stmts);
    Flow execFor(const ForStmt &s);
    Flow execCase(const CaseStmt &s);
    Flow execTry(const TryStmt &s);
    Flow execWith(const WithStmt &s);
    [[noreturn]] void execRaise(const RaiseStmt &s);

    Value eval(const Expr &expr);
    // Computes an integral expression; false (having changed nothing) when one of its variables
    // does not hold an integer after all, so that the caller takes the general way.
    bool evalInteger(const Expr &expr, qint64 &out);
    // Assigns an integral value to a variable declared Integer; false when either does not apply.
    bool assignInteger(const Expr &target, const Expr &value);
    Value evalName(const NameExpr &name);
    Value evalWithMember(const NameExpr &name, const std::vector<ExprPtr> *args);
    Value evalCall(const CallExpr &call);
    Value evalMember(const MemberExpr &member, const std::vector<ExprPtr> *args);
    Value evalIndex(const IndexExpr &index);
    Value evalBinary(const BinaryExpr &binary);
    Value evalUnary(const UnaryExpr &unary);
    Value evalSet(const SetExpr &set);
    Value evalDataField(const DataFieldExpr &field);
    Value evalReportVariable(const ReportVariableExpr &variable);
    bool evalIn(const Value &value, const Expr &set);

    // Calls with the arguments already evaluated; argExprs receive the values of var parameters.
    Value invokeRoutine(const Routine &routine, const std::vector<ExprPtr> &argExprs, Args args);
    Value invokeHost(const HostFunction &fn, const std::vector<ExprPtr> &argExprs, Args args, SourcePos pos);
    Value invokeMember(const Value &object, const QString &key, const QString &name, Args &args, bool hasArgs,
                       SourcePos pos, bool *found = nullptr);
    Args evalArgs(const std::vector<ExprPtr> &argExprs);
    void copyBack(const std::vector<ExprPtr> &argExprs, const Args &args, const std::vector<bool> &byRef);

    void assign(const Expr &target, const Value &value);
    void assignIndex(const IndexExpr &target, const Value &value);
    void assignMember(const MemberExpr &target, const Value &value);
    Value &slotOf(const NameExpr &name)
    {
        return name.resolved == NameKind::Local ? m_frame[name.slot] : m_globals[size_t(name.slot)];
    }

    QObject *requireObject(const Value &value, SourcePos pos);
    Value lookupObject(const QString &key, SourcePos pos);
    // Counts one step; the budget and the long-run watch are looked at only when the count
    // reaches m_stepLimit.
    void tick()
    {
        if (++m_steps >= m_stepLimit)
            stepLimitReached();
    }
    void stepLimitReached();
    // Starts counting the steps of a new run.
    void resetSteps();
    // Asks the unit's long-run watch, when the run has taken its time, whether to stop.
    void watchLongRun();

    ScriptState &m_state;
    std::vector<Value> m_globals;
    Value *m_frame = nullptr;
    int m_callDepth = 0;
    int m_nesting = 0;
    qint64 m_steps = 0;
    qint64 m_stepLimit = 0;
};

// Counts work done by the library (building long texts and arrays) against the instruction budget
// of the script that is running, so that a budget also bounds memory.
void chargeScriptSteps(qint64 steps);

// Converts a value to a declared type, as an assignment does; the empty value of a type.
Value coerceTo(const Value &value, const TypeRef &type);
Value emptyValueOf(const TypeRef &type);
// Variant arithmetic and comparison, shared with the library.
Value binaryOperation(Op op, const Value &left, const Value &right);
// The operators that take two integers to an integer, and their result (wrapping around; a
// division by zero throws).
bool isIntegerArithmetic(Op op);
qint64 integerArithmetic(Op op, qint64 a, qint64 b);
bool valuesEqual(const Value &left, const Value &right);

} // namespace parvela::script
