#pragma once

#include "platform/script/Ast.h"
#include "platform/script/Lexer.h"

namespace parvela::script {

// Recursive-descent parser of the PascalScript subset into the syntax tree. Throws ScriptError with
// the position of the offending token.
class Parser {
public:
    // A whole script: [program X;] declarations [begin ... end.]
    // reportReferences: "<ds.\"Field\">" and "<Name>" are read in the code too, as report scripts write them.
    static std::unique_ptr<Program> parseProgram(const QString &source, bool reportReferences = false);
    // One expression, as report texts hold them ("<ds."Field">" allowed).
    static ExprPtr parseExpression(const QString &source);
    // A routine declaration text such as "function qvRound(dValue: double; nDigits: integer = 2): double".
    static RoutineHeading parseHeading(const QString &declaration);
    // The type of a type name ("integer", "TDateTime", "TStringList"...); false for an unknown name.
    static bool typeFromName(const QString &name, TypeRef &type, bool lenientClasses);

private:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    const Token &peek(int ahead = 0) const;
    const Token &next();
    bool accept(Tok kind);
    const Token &expect(Tok kind, const char *what);
    [[noreturn]] void fail(const QString &message, SourcePos pos) const;
    [[noreturn]] void failExpected(const char *what) const;
    QString expectIdentifier();

    void parseDeclarations(Program &program);
    void parseVarSection(std::vector<VarDecl> &into);
    void parseConstSection(std::vector<ConstDecl> &into);
    std::unique_ptr<Routine> parseRoutine();
    void parseHeadingInto(RoutineHeading &heading);
    void parseParams(std::vector<ParamDecl> &params);
    TypeRef parseType();

    std::unique_ptr<CompoundStmt> parseCompound();
    void parseStatementList(std::vector<StmtPtr> &into, Tok end1, Tok end2 = Tok::End, Tok end3 = Tok::End);
    StmtPtr parseStatement();
    StmtPtr parseIf();
    StmtPtr parseCase();
    StmtPtr parseFor();
    StmtPtr parseWhile();
    StmtPtr parseRepeat();
    StmtPtr parseTry();
    StmtPtr parseWith();
    StmtPtr parseSimple();

    ExprPtr expression();
    ExprPtr simpleExpression();
    ExprPtr term();
    ExprPtr factor();
    ExprPtr designator(ExprPtr base);
    ExprPtr setConstructor();
    ExprPtr caseLabel();
    void enter();
    void leave() { --m_depth; }

    std::vector<Token> m_tokens;
    size_t m_index = 0;
    int m_depth = 0;
};

} // namespace parvela::script
