#pragma once

#include "platform/script/ScriptError.h"
#include "platform/script/ScriptValue.h"

#include <QString>
#include <memory>
#include <vector>

namespace parvela::script {

class ScriptClass;
struct HostFunction;
struct Routine;

// The declared type of a variable, parameter or result. Values of the simple types are converted
// on assignment; Variant and object types keep what they are given.
struct TypeRef {
    enum class Base { Variant, Integer, Double, String, Boolean, DateTime, Object, Array };
    Base base = Base::Variant;
    QString name;                       // as written, for messages
    bool dynamicArray = false;
    qint64 low = 0, high = -1;          // static arrays
    std::shared_ptr<TypeRef> element;   // arrays
};

enum class ExprKind { Literal, Name, Member, Index, Call, Unary, Binary, Set, Range, DataField, ReportVariable };

enum class Op {
    Add, Sub, Mul, Divide, IntDiv, Mod, And, Or, Xor, Shl, Shr,
    Eq, Ne, Lt, Gt, Le, Ge, In, Not, Neg, Pos,
};

struct Expr {
    Expr(ExprKind k, SourcePos p) : kind(k), pos(p) {}
    virtual ~Expr() = default;
    ExprKind kind;
    SourcePos pos;
    // Set by the resolver: the expression is integer arithmetic on integer literals, constants and
    // variables declared Integer alone, so it can be computed without building values.
    bool integral = false;
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    LiteralExpr(SourcePos p, Value v) : Expr(ExprKind::Literal, p), value(std::move(v)) {}
    Value value;
};

// What an identifier turned out to mean, decided by the resolver.
enum class NameKind {
    Unresolved, Local, Global, Constant, Routine, HostFunction, ScriptObject, UnitObject, Class,
    WithMember,
};

struct NameExpr : Expr {
    NameExpr(SourcePos p, QString n) : Expr(ExprKind::Name, p), name(std::move(n)), key(name.toLower()) {}
    QString name;
    QString key;  // lower case
    NameKind resolved = NameKind::Unresolved;
    int slot = -1;                       // Local, Global, ScriptObject
    bool byRef = false;                  // a var parameter
    const TypeRef *type = nullptr;       // Local, Global
    Value constant;                      // Constant
    const Routine *routine = nullptr;    // Routine
    const HostFunction *host = nullptr;  // HostFunction
    const ScriptClass *cls = nullptr;    // Class
    QString unitObject;                  // UnitObject: looked up by name at run time
    int withCount = 0;                   // with-objects to try first (innermost last), WithMember
    std::unique_ptr<NameExpr> fallback;  // what the name means when no with-object has it
};

struct MemberExpr : Expr {
    MemberExpr(SourcePos p, ExprPtr o, QString m) : Expr(ExprKind::Member, p), object(std::move(o)), member(std::move(m)), key(member.toLower()) {}
    ExprPtr object;
    QString member;
    QString key;
};

struct IndexExpr : Expr {
    IndexExpr(SourcePos p, ExprPtr t) : Expr(ExprKind::Index, p), target(std::move(t)) {}
    ExprPtr target;
    std::vector<ExprPtr> indices;
};

struct CallExpr : Expr {
    CallExpr(SourcePos p, ExprPtr c) : Expr(ExprKind::Call, p), callee(std::move(c)) {}
    ExprPtr callee;   // a NameExpr or a MemberExpr
    std::vector<ExprPtr> args;
};

struct UnaryExpr : Expr {
    UnaryExpr(SourcePos p, Op o, ExprPtr e) : Expr(ExprKind::Unary, p), op(o), operand(std::move(e)) {}
    Op op;
    ExprPtr operand;
};

struct BinaryExpr : Expr {
    BinaryExpr(SourcePos p, Op o, ExprPtr l, ExprPtr r) : Expr(ExprKind::Binary, p), op(o), left(std::move(l)), right(std::move(r)) {}
    Op op;
    ExprPtr left, right;
};

struct SetExpr : Expr {
    explicit SetExpr(SourcePos p) : Expr(ExprKind::Set, p) {}
    std::vector<ExprPtr> items;  // values or RangeExpr
};

struct RangeExpr : Expr {
    RangeExpr(SourcePos p, ExprPtr l, ExprPtr h) : Expr(ExprKind::Range, p), low(std::move(l)), high(std::move(h)) {}
    ExprPtr low, high;
};

struct DataFieldExpr : Expr {
    DataFieldExpr(SourcePos p, QString ds, QString f) : Expr(ExprKind::DataField, p), dataSet(std::move(ds)), field(std::move(f)) {}
    QString dataSet, field;
};

struct ReportVariableExpr : Expr {
    ReportVariableExpr(SourcePos p, QString n) : Expr(ExprKind::ReportVariable, p), name(std::move(n)) {}
    QString name;
};

enum class StmtKind { Empty, Compound, Assign, Call, If, Case, For, While, Repeat, Break, Continue, Exit, Try, Raise, With };

struct Stmt {
    Stmt(StmtKind k, SourcePos p) : kind(k), pos(p) {}
    virtual ~Stmt() = default;
    StmtKind kind;
    SourcePos pos;
};
using StmtPtr = std::unique_ptr<Stmt>;

struct CompoundStmt : Stmt {
    explicit CompoundStmt(SourcePos p) : Stmt(StmtKind::Compound, p) {}
    std::vector<StmtPtr> body;
};

struct AssignStmt : Stmt {
    AssignStmt(SourcePos p, ExprPtr t, ExprPtr v) : Stmt(StmtKind::Assign, p), target(std::move(t)), value(std::move(v)) {}
    ExprPtr target, value;
};

struct CallStmt : Stmt {
    CallStmt(SourcePos p, ExprPtr e) : Stmt(StmtKind::Call, p), expr(std::move(e)) {}
    ExprPtr expr;
};

struct IfStmt : Stmt {
    explicit IfStmt(SourcePos p) : Stmt(StmtKind::If, p) {}
    ExprPtr condition;
    StmtPtr thenBranch, elseBranch;
};

struct CaseBranch {
    std::vector<ExprPtr> labels;  // values or RangeExpr
    StmtPtr body;
};

struct CaseStmt : Stmt {
    explicit CaseStmt(SourcePos p) : Stmt(StmtKind::Case, p) {}
    ExprPtr selector;
    std::vector<CaseBranch> branches;
    std::vector<StmtPtr> elseBody;
    bool hasElse = false;
};

struct ForStmt : Stmt {
    explicit ForStmt(SourcePos p) : Stmt(StmtKind::For, p) {}
    ExprPtr variable;  // a NameExpr
    ExprPtr from, to;
    bool down = false;
    StmtPtr body;
};

struct WhileStmt : Stmt {
    explicit WhileStmt(SourcePos p) : Stmt(StmtKind::While, p) {}
    ExprPtr condition;
    StmtPtr body;
};

struct RepeatStmt : Stmt {
    explicit RepeatStmt(SourcePos p) : Stmt(StmtKind::Repeat, p) {}
    std::vector<StmtPtr> body;
    ExprPtr condition;
};

struct ExitStmt : Stmt {
    explicit ExitStmt(SourcePos p) : Stmt(StmtKind::Exit, p) {}
    ExprPtr result;  // Exit(value)
    int resultSlot = -1;
    const TypeRef *resultType = nullptr;
};

struct TryStmt : Stmt {
    explicit TryStmt(SourcePos p) : Stmt(StmtKind::Try, p) {}
    std::vector<StmtPtr> body;
    std::vector<StmtPtr> handler;  // except or finally part
    bool isFinally = false;
};

struct RaiseStmt : Stmt {
    explicit RaiseStmt(SourcePos p) : Stmt(StmtKind::Raise, p) {}
    ExprPtr value;  // none: re-raise the exception being handled
};

struct WithStmt : Stmt {
    explicit WithStmt(SourcePos p) : Stmt(StmtKind::With, p) {}
    std::vector<ExprPtr> objects;
    int firstSlot = 0;  // frame slots that hold the with-objects while the body runs
    StmtPtr body;
};

struct SimpleStmt : Stmt {  // Empty, Break, Continue
    SimpleStmt(StmtKind k, SourcePos p) : Stmt(k, p) {}
};

struct VarDecl {
    QString name;
    SourcePos pos;
    TypeRef type;
    ExprPtr init;  // "var x: integer = 1"
    int slot = -1;
};

struct ParamDecl {
    QString name;
    TypeRef type;
    bool byRef = false;
    bool isConst = false;
    ExprPtr defaultExpr;
    Value defaultValue;
    bool hasDefault = false;
};

struct ConstDecl {
    QString name;
    SourcePos pos;
    ExprPtr valueExpr;
    Value value;
};

struct RoutineHeading {
    QString name;
    SourcePos pos;
    bool isFunction = false;
    std::vector<ParamDecl> params;
    TypeRef result;
    int minArgs() const;
};

struct Routine {
    RoutineHeading heading;
    std::vector<VarDecl> locals;
    std::vector<ConstDecl> consts;
    std::unique_ptr<CompoundStmt> body;  // null while only declared forward
    int resultSlot = -1;                 // functions: the slot of Result
    int frameSize = 0;
};

// A compiled script.
struct Program {
    QString name;
    std::vector<VarDecl> globals;
    std::vector<ConstDecl> consts;
    std::vector<std::unique_ptr<Routine>> routines;
    std::unique_ptr<CompoundStmt> main;  // may be null
    int mainFrameSize = 0;               // with-slots of the main block
    ExprPtr expression;                  // expression mode
};

} // namespace parvela::script
