#pragma once

#include "platform/script/ScriptState.h"

#include <functional>

namespace parvela::script {

// The compile step after parsing: every identifier is bound to what it names (a local or global
// variable, a constant, a routine of the script, an object, a function or class of the units),
// frame slots are numbered, constants are computed, and calls are checked for their number of
// arguments. Undeclared names are reported with their position. Members of objects are looked up
// when the script runs.
class Resolver {
public:
    using ConstantEvaluator = std::function<Value(const Expr &)>;

    Resolver(ScriptState &state, ConstantEvaluator evalConstant);
    void resolveProgram(Program &program);
    // An expression of a report text, with the program's globals in scope (program may be null).
    void resolveExpression(Expr &expr, Program *program);

private:
    struct Entry {
        NameKind kind = NameKind::Unresolved;
        int slot = -1;
        const TypeRef *type = nullptr;
        Value constant;
        const Routine *routine = nullptr;
    };
    using Scope = QHash<QString, Entry>;

    void declareGlobals(Program &program);
    void resolveRoutine(Routine &routine);
    void declareConstants(std::vector<ConstDecl> &consts, Scope &scope);
    void resolveStmt(Stmt &stmt);
    void resolveStmts(std::vector<StmtPtr> &stmts);
    void resolveExpr(Expr &expr, bool asTarget = false);
    static bool isIntegral(const Expr &expr);
    void resolveName(NameExpr &name, bool asTarget);
    bool bindStatic(NameExpr &name, bool asTarget);
    void checkCall(CallExpr &call);
    void requireConstant(const Expr &expr);
    void checkArgCount(int given, int min, int max, const QString &name, SourcePos pos);
    int allocateSlot();

    ScriptState &m_state;
    ConstantEvaluator m_evalConstant;
    Scope m_globals;
    Scope *m_locals = nullptr;
    Routine *m_routine = nullptr;
    int *m_frameSize = nullptr;
    int m_withCount = 0;
    int m_withFirstSlot = 0;
    int m_loopDepth = 0;
};

} // namespace parvela::script
