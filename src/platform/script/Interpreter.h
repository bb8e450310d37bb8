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
    Value &slotOf(const NameExpr &name);

    QObject *requireObject(const Value &value, SourcePos pos);
    Value lookupObject(const QString &key, SourcePos pos);
    void tick();
    // Asks the unit's long-run watch, when the run has taken its time, whether to stop.
    void watchLongRun();

    ScriptState &m_state;
    std::vector<Value> m_globals;
    Value *m_frame = nullptr;
    int m_callDepth = 0;
    int m_nesting = 0;
    qint64 m_steps = 0;
};

// Counts work done by the library (building long texts and arrays) against the instruction budget
// of the script that is running, so that a budget also bounds memory.
void chargeScriptSteps(qint64 steps);

// Converts a value to a declared type, as an assignment does; the empty value of a type.
Value coerceTo(const Value &value, const TypeRef &type);
Value emptyValueOf(const TypeRef &type);
// Variant arithmetic and comparison, shared with the library.
Value binaryOperation(Op op, const Value &left, const Value &right);
bool valuesEqual(const Value &left, const Value &right);

} // namespace parvela::script
