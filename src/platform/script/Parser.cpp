/*
 * Builds a syntax tree for a Pascal-like script language from the Lexer's tokens by recursive
 * descent. Three static entry points each tokenize their own text and parse it with a fresh
 * Parser: a whole program, a lone expression, or a routine heading. peek, next, accept and expect
 * walk m_tokens through m_index and never move past the final token, which every end-of-input
 * check compares against Tok::End. Nesting is counted in m_depth through enter() and DepthGuard
 * and is capped at maxNesting. Every syntax error is thrown as a ScriptError carrying a source
 * position.
 */
#include "platform/script/Parser.h"

#include <QHash>

namespace parvela::script {

namespace {
// Deeper nesting of statements or expressions is refused rather than risk the machine stack.
constexpr int maxNesting = 200;

// Gives back count levels of m_depth when it leaves scope, including when a ScriptError unwinds
// through it. A guard with count 1 pairs with one preceding enter(). A guard built with count 0 is
// increased once for each operator or postfix link that called enter(), so it releases all of them
// when the whole chain returns.
struct DepthGuard {
    explicit DepthGuard(int &d, int count = 1) : depth(d), count(count) {}
    ~DepthGuard() { depth -= count; }
    int &depth;
    int count;
};

// Describes a token for error messages. String literals are shown in quotes, and the end of input
// or a symbol without text gets a generic word.
QString tokenText(const Token &token)
{
    switch (token.kind) {
    case Tok::End:
        return scriptMessage("fin del texto");
    case Tok::Identifier:
        return token.text;
    case Tok::Number:
        return token.text;
    case Tok::String:
        return QStringLiteral("'") + token.literal.rawString() + QStringLiteral("'");
    default:
        return token.text.isEmpty() ? scriptMessage("símbolo") : token.text;
    }
}
// How many values a static array holds, counting its nested static arrays.
qint64 staticElementCount(const TypeRef &type)
{
    // Non-arrays and dynamic arrays count as one value. For example, array[1..10] of array[0..4]
    // of integer gives 10 * 5 = 50. Once inner exceeds maxScriptLength it is returned without
    // multiplying, so the caller's limit check still fails and the product is never formed from an
    // oversized count.
    if (type.base != TypeRef::Base::Array || type.dynamicArray)
        return 1;
    const qint64 inner = type.element ? staticElementCount(*type.element) : 1;
    const qint64 count = type.high - type.low + 1;
    return inner > maxScriptLength ? inner : count * inner;
}
} // namespace

int RoutineHeading::minArgs() const
{
    // Only parameters without a default are counted. parseParams puts a default only on the last
    // name of a group, so for (a, b: integer = 1) the count is 1.
    int count = 0;
    for (const ParamDecl &p : params)
        if (!p.hasDefault)
            ++count;
    return count;
}

bool Parser::typeFromName(const QString &name, TypeRef &type, bool lenientClasses)
{
    using B = TypeRef::Base;
    static const QHash<QString, B> simple = {
        {QStringLiteral("integer"), B::Integer}, {QStringLiteral("int64"), B::Integer},
        {QStringLiteral("longint"), B::Integer}, {QStringLiteral("cardinal"), B::Integer},
        {QStringLiteral("word"), B::Integer}, {QStringLiteral("byte"), B::Integer},
        {QStringLiteral("smallint"), B::Integer}, {QStringLiteral("shortint"), B::Integer},
        {QStringLiteral("longword"), B::Integer},
        {QStringLiteral("double"), B::Double}, {QStringLiteral("real"), B::Double},
        {QStringLiteral("single"), B::Double}, {QStringLiteral("extended"), B::Double},
        {QStringLiteral("currency"), B::Double},
        {QStringLiteral("string"), B::String}, {QStringLiteral("char"), B::String},
        {QStringLiteral("widestring"), B::String}, {QStringLiteral("ansistring"), B::String},
        {QStringLiteral("unicodestring"), B::String}, {QStringLiteral("widechar"), B::String},
        {QStringLiteral("ansichar"), B::String}, {QStringLiteral("shortstring"), B::String},
        {QStringLiteral("boolean"), B::Boolean},
        {QStringLiteral("tdatetime"), B::DateTime}, {QStringLiteral("tdate"), B::DateTime},
        {QStringLiteral("ttime"), B::DateTime},
        {QStringLiteral("variant"), B::Variant}, {QStringLiteral("olevariant"), B::Variant},
    };
    // type.name keeps the original spelling and is set even when the lookup fails. The lookup
    // itself is case-insensitive.
    type.name = name;
    const auto found = simple.constFind(name.toLower());
    if (found != simple.constEnd()) {
        type.base = *found;
        return true;
    }
    // With lenientClasses, any unknown name of two or more characters starting with T or t becomes
    // an Object type, for example TStringList. A bare "T" is still rejected.
    if (lenientClasses && name.size() > 1 && name.at(0).toUpper() == QLatin1Char('T')) {
        type.base = B::Object;
        return true;
    }
    return false;
}

const Token &Parser::peek(int ahead) const
{
    // The index is clamped to the last token, so looking ahead past the end keeps returning that
    // token. This needs m_tokens to be non-empty.
    const size_t i = std::min(m_index + size_t(ahead), m_tokens.size() - 1);
    return m_tokens[i];
}

const Token &Parser::next()
{
    const Token &token = m_tokens[m_index];
    // At the last token the index stays put, so calling next() repeatedly at the end keeps
    // returning the same token.
    if (m_index + 1 < m_tokens.size())
        ++m_index;
    return token;
}

bool Parser::accept(Tok kind)
{
    if (peek().kind != kind)
        return false;
    next();
    return true;
}

void Parser::fail(const QString &message, SourcePos pos) const
{
    throw ScriptError(message, pos);
}

void Parser::failExpected(const char *what) const
{
    // The message names the current token through tokenText and points at that token's position,
    // not at where the construct began.
    fail(scriptMessage("Se esperaba %1 y se encontró %2").arg(scriptMessage(what), tokenText(peek())), peek().pos);
}

const Token &Parser::expect(Tok kind, const char *what)
{
    if (peek().kind != kind)
        failExpected(what);
    return next();
}

QString Parser::expectIdentifier()
{
    return expect(Tok::Identifier, "un identificador").text;
}

void Parser::enter()
{
    if (++m_depth > maxNesting) {
        // No DepthGuard owns this increment yet, so it is undone by hand before throwing to keep
        // m_depth balanced.
        --m_depth;
        fail(scriptMessage("Anidamiento demasiado profundo"), peek().pos);
    }
}

std::unique_ptr<Program> Parser::parseProgram(const QString &source, bool reportReferences)
{
    Parser parser(Lexer::tokenize(source, reportReferences));
    auto program = std::make_unique<Program>();
    // The program header and the uses clause are both optional. The unit names in uses are read
    // and discarded.
    if (parser.accept(Tok::Program)) {
        program->name = parser.expectIdentifier();
        parser.expect(Tok::Semicolon, "';'");
    }
    if (parser.accept(Tok::Uses)) {
        do
            parser.expectIdentifier();
        while (parser.accept(Tok::Comma));
        parser.expect(Tok::Semicolon, "';'");
    }
    parser.parseDeclarations(*program);
    if (parser.peek().kind == Tok::Begin) {
        program->main = parser.parseCompound();
        // After the main block a '.' or ';' may follow, or neither. A program made only of
        // declarations, with no main block, is also accepted.
        if (!parser.accept(Tok::Dot))
            parser.accept(Tok::Semicolon);
    }
    // Anything left over, such as statements outside a begin block, is reported as a missing
    // 'begin'.
    if (parser.peek().kind != Tok::End)
        parser.failExpected("'begin'");
    return program;
}

ExprPtr Parser::parseExpression(const QString &source)
{
    Parser parser(Lexer::tokenize(source, true));
    ExprPtr expr = parser.expression();
    if (parser.peek().kind != Tok::End)
        parser.failExpected("el fin de la expresión");
    return expr;
}

RoutineHeading Parser::parseHeading(const QString &declaration)
{
    Parser parser(Lexer::tokenize(declaration));
    RoutineHeading heading;
    if (parser.accept(Tok::Function))
        heading.isFunction = true;
    else
        parser.expect(Tok::Procedure, "'procedure' o 'function'");
    parser.parseHeadingInto(heading);
    // The trailing ';' is optional, but nothing else may follow it.
    parser.accept(Tok::Semicolon);
    if (parser.peek().kind != Tok::End)
        parser.failExpected("el fin de la declaración");
    return heading;
}

void Parser::parseDeclarations(Program &program)
{
    // Sections and routines may repeat in any order. The loop stops at the first token that starts
    // none of them.
    for (;;) {
        switch (peek().kind) {
        case Tok::Var:
            next();
            parseVarSection(program.globals);
            break;
        case Tok::Const:
            next();
            parseConstSection(program.consts);
            break;
        case Tok::Procedure:
        case Tok::Function:
            program.routines.push_back(parseRoutine());
            break;
        default:
            return;
        }
    }
}

void Parser::parseVarSection(std::vector<VarDecl> &into)
{
    do {
        std::vector<VarDecl> group;
        do {
            VarDecl decl;
            decl.pos = peek().pos;
            decl.name = expectIdentifier();
            group.push_back(std::move(decl));
        } while (accept(Tok::Comma));
        expect(Tok::Colon, "':'");
        const TypeRef type = parseType();
        ExprPtr init;
        if (accept(Tok::Equal))
            init = expression();
        // Every name in a group such as "a, b: integer = 5;" gets the type. The initializer can be
        // moved only once, so it goes to the last name alone.
        for (size_t i = 0; i < group.size(); ++i) {
            group[i].type = type;
            if (i + 1 == group.size())
                group[i].init = std::move(init);
            into.push_back(std::move(group[i]));
        }
        expect(Tok::Semicolon, "';'");
    } while (peek().kind == Tok::Identifier);
}

void Parser::parseConstSection(std::vector<ConstDecl> &into)
{
    do {
        ConstDecl decl;
        decl.pos = peek().pos;
        decl.name = expectIdentifier();
        // An optional type annotation on a constant is parsed and discarded.
        if (accept(Tok::Colon))
            parseType();
        expect(Tok::Equal, "'='");
        decl.valueExpr = expression();
        expect(Tok::Semicolon, "';'");
        into.push_back(std::move(decl));
    } while (peek().kind == Tok::Identifier);
}

TypeRef Parser::parseType()
{
    TypeRef type;
    const Token &start = peek();
    if (accept(Tok::Array)) {
        type.base = TypeRef::Base::Array;
        type.name = QStringLiteral("array");
        if (accept(Tok::LBracket)) {
            const auto bound = [&]() {
                const bool negative = accept(Tok::Minus);
                const Token &t = expect(Tok::Number, "un número");
                // Each bound is an optional minus sign followed by an integer literal, so
                // array[1.5..3] is refused.
                if (!t.literal.isNumber() || t.literal.type() != ValueType::Integer)
                    fail(scriptMessage("Se esperaba un número entero"), t.pos);
                return negative ? -t.literal.rawInt() : t.literal.rawInt();
            };
            type.low = bound();
            expect(Tok::DotDot, "'..'");
            type.high = bound();
            // A reversed range such as [1..0], or a span over 10000000, fails here.
            if (type.high < type.low || type.high - type.low > 10000000)
                fail(scriptMessage("Límites de matriz no válidos"), start.pos);
            expect(Tok::RBracket, "']'");
        } else {
            type.dynamicArray = true;
        }
        expect(Tok::Of, "'of'");
        type.element = std::make_shared<TypeRef>(parseType());
        // The total size is checked only after the element type is parsed, so nested static arrays
        // are limited by their combined count.
        if (!type.dynamicArray && staticElementCount(type) > maxScriptLength)
            fail(scriptMessage("Límites de matriz no válidos"), start.pos);
        return type;
    }
    const QString name = expectIdentifier();
    if (!typeFromName(name, type, true))
        fail(scriptMessage("Tipo no declarado: '%1'").arg(name), start.pos);
    // The declared string length is read but not stored.
    if (type.base == TypeRef::Base::String && accept(Tok::LBracket)) {  // string[20]
        expect(Tok::Number, "un número");
        expect(Tok::RBracket, "']'");
    }
    return type;
}

std::unique_ptr<Routine> Parser::parseRoutine()
{
    auto routine = std::make_unique<Routine>();
    // The caller leaves the Procedure or Function keyword as the current token, and next()
    // consumes it here.
    routine->heading.isFunction = next().kind == Tok::Function;
    parseHeadingInto(routine->heading);
    expect(Tok::Semicolon, "';'");
    // "forward" is matched case-insensitively, and the routine is returned without locals or a
    // body.
    if (peek().kind == Tok::Identifier && peek().text.compare(QLatin1String("forward"), Qt::CaseInsensitive) == 0) {
        next();
        expect(Tok::Semicolon, "';'");
        return routine;
    }
    // Local var and const sections may appear in any order before the body. A nested routine
    // heading is refused.
    for (;;) {
        if (accept(Tok::Var))
            parseVarSection(routine->locals);
        else if (accept(Tok::Const))
            parseConstSection(routine->consts);
        else if (peek().kind == Tok::Procedure || peek().kind == Tok::Function)
            fail(scriptMessage("Las rutinas anidadas no están admitidas"), peek().pos);
        else
            break;
    }
    routine->body = parseCompound();
    expect(Tok::Semicolon, "';'");
    return routine;
}

void Parser::parseHeadingInto(RoutineHeading &heading)
{
    heading.pos = peek().pos;
    heading.name = expectIdentifier();
    // Empty parentheses "()" are accepted and leave the parameter list empty.
    if (accept(Tok::LParen)) {
        if (!accept(Tok::RParen)) {
            parseParams(heading.params);
            expect(Tok::RParen, "')'");
        }
    }
    if (heading.isFunction) {
        expect(Tok::Colon, "':'");
        heading.result = parseType();
    }
}

void Parser::parseParams(std::vector<ParamDecl> &params)
{
    do {
        bool byRef = false;
        bool isConst = false;
        // var and out both mean by reference, and const marks the parameter as const. At most one
        // of these modifiers is read per group.
        if (accept(Tok::Var) || accept(Tok::Out))
            byRef = true;
        else if (accept(Tok::Const))
            isConst = true;
        const size_t first = params.size();
        do {
            ParamDecl param;
            param.name = expectIdentifier();
            param.byRef = byRef;
            param.isConst = isConst;
            params.push_back(std::move(param));
        } while (accept(Tok::Comma));
        TypeRef type;
        // The type is optional; without it the parameters keep a default TypeRef.
        if (accept(Tok::Colon))
            type = parseType();
        ExprPtr defaultExpr;
        if (accept(Tok::Equal))
            defaultExpr = expression();
        for (size_t i = first; i < params.size(); ++i) {
            params[i].type = type;
            // Only the last name of a group takes the default, so in (a, b: integer = 0) only b
            // has one. Groups are separated by ';'.
            if (i + 1 == params.size() && defaultExpr) {
                params[i].hasDefault = true;
                params[i].defaultExpr = std::move(defaultExpr);
            }
        }
    } while (accept(Tok::Semicolon));
}

std::unique_ptr<CompoundStmt> Parser::parseCompound()
{
    // The block's position is that of its 'begin' token.
    auto block = std::make_unique<CompoundStmt>(peek().pos);
    expect(Tok::Begin, "'begin'");
    parseStatementList(block->body, Tok::EndKw);
    expect(Tok::EndKw, "'end'");
    return block;
}

void Parser::parseStatementList(std::vector<StmtPtr> &into, Tok end1, Tok end2, Tok end3)
{
    for (;;) {
        const Tok k = peek().kind;
        if (k == end1 || k == end2 || k == end3)
            return;
        into.push_back(parseStatement());
        // A separator is required between statements but optional right before a terminator, so
        // "a; b end" and "a; b; end" both parse. After ";;" an empty statement is produced because
        // parseStatement returns without consuming the ';'.
        if (!accept(Tok::Semicolon)) {
            const Tok after = peek().kind;
            if (after != end1 && after != end2 && after != end3)
                failExpected("';'");
        }
    }
}

StmtPtr Parser::parseStatement()
{
    // Every statement holds one nesting level while it is parsed, so deeply nested blocks and ifs
    // count against maxNesting.
    enter();
    DepthGuard guard(m_depth);
    const SourcePos pos = peek().pos;
    switch (peek().kind) {
    case Tok::Begin:
        return parseCompound();
    case Tok::If:
        return parseIf();
    case Tok::Case:
        return parseCase();
    case Tok::For:
        return parseFor();
    case Tok::While:
        return parseWhile();
    case Tok::Repeat:
        return parseRepeat();
    case Tok::Try:
        return parseTry();
    case Tok::With:
        return parseWith();
    case Tok::Break:
        next();
        return std::make_unique<SimpleStmt>(StmtKind::Break, pos);
    case Tok::Continue:
        next();
        return std::make_unique<SimpleStmt>(StmtKind::Continue, pos);
    case Tok::Exit: {
        next();
        auto stmt = std::make_unique<ExitStmt>(pos);
        // The result is optional: "exit", "exit()" and "exit(x)" are all accepted.
        if (accept(Tok::LParen)) {
            if (peek().kind != Tok::RParen)
                stmt->result = expression();
            expect(Tok::RParen, "')'");
        }
        return stmt;
    }
    case Tok::Raise: {
        next();
        auto stmt = std::make_unique<RaiseStmt>(pos);
        // A raise followed by a token that can end a statement has no expression.
        const Tok k = peek().kind;
        if (k != Tok::Semicolon && k != Tok::EndKw && k != Tok::Else && k != Tok::Until && k != Tok::Except
            && k != Tok::Finally)
            stmt->value = expression();
        return stmt;
    }
    case Tok::Semicolon:
    case Tok::EndKw:
    case Tok::Else:
    case Tok::Until:
    case Tok::Except:
    case Tok::Finally:
        // The token is left in place for the enclosing list or construct to consume.
        return std::make_unique<SimpleStmt>(StmtKind::Empty, pos);
    default:
        return parseSimple();
    }
}

StmtPtr Parser::parseIf()
{
    auto stmt = std::make_unique<IfStmt>(next().pos);
    stmt->condition = expression();
    expect(Tok::Then, "'then'");
    stmt->thenBranch = parseStatement();
    // The else binds to the nearest if, because the inner parseStatement reaches it first.
    if (accept(Tok::Else))
        stmt->elseBranch = parseStatement();
    return stmt;
}

ExprPtr Parser::caseLabel()
{
    const SourcePos pos = peek().pos;
    ExprPtr low = expression();
    if (accept(Tok::DotDot))
        return std::make_unique<RangeExpr>(pos, std::move(low), expression());
    return low;
}

StmtPtr Parser::parseCase()
{
    auto stmt = std::make_unique<CaseStmt>(next().pos);
    stmt->selector = expression();
    expect(Tok::Of, "'of'");
    // Branches are separated by ';'. A branch without one ends the list, after which else or end
    // must follow. The else part is a statement list, so it may hold several statements.
    while (peek().kind != Tok::EndKw && peek().kind != Tok::Else) {
        CaseBranch branch;
        do
            branch.labels.push_back(caseLabel());
        while (accept(Tok::Comma));
        expect(Tok::Colon, "':'");
        branch.body = parseStatement();
        stmt->branches.push_back(std::move(branch));
        if (!accept(Tok::Semicolon))
            break;
    }
    if (accept(Tok::Else)) {
        stmt->hasElse = true;
        parseStatementList(stmt->elseBody, Tok::EndKw);
    }
    expect(Tok::EndKw, "'end'");
    return stmt;
}

StmtPtr Parser::parseFor()
{
    auto stmt = std::make_unique<ForStmt>(next().pos);
    // The loop variable must be a plain identifier, not a member or an indexed designator.
    const Token &name = expect(Tok::Identifier, "un identificador");
    stmt->variable = std::make_unique<NameExpr>(name.pos, name.text);
    expect(Tok::Assign, "':='");
    stmt->from = expression();
    if (accept(Tok::Downto))
        stmt->down = true;
    else
        expect(Tok::To, "'to'");
    stmt->to = expression();
    expect(Tok::Do, "'do'");
    stmt->body = parseStatement();
    return stmt;
}

StmtPtr Parser::parseWhile()
{
    auto stmt = std::make_unique<WhileStmt>(next().pos);
    stmt->condition = expression();
    expect(Tok::Do, "'do'");
    stmt->body = parseStatement();
    return stmt;
}

StmtPtr Parser::parseRepeat()
{
    auto stmt = std::make_unique<RepeatStmt>(next().pos);
    parseStatementList(stmt->body, Tok::Until);
    expect(Tok::Until, "'until'");
    stmt->condition = expression();
    return stmt;
}

StmtPtr Parser::parseTry()
{
    auto stmt = std::make_unique<TryStmt>(next().pos);
    parseStatementList(stmt->body, Tok::Except, Tok::Finally);
    // A try holds exactly one handler list, either except or finally, never both. The handler
    // statements are parsed as an ordinary list up to 'end'.
    if (accept(Tok::Finally)) {
        stmt->isFinally = true;
    } else {
        expect(Tok::Except, "'except' o 'finally'");
    }
    parseStatementList(stmt->handler, Tok::EndKw);
    expect(Tok::EndKw, "'end'");
    return stmt;
}

StmtPtr Parser::parseWith()
{
    auto stmt = std::make_unique<WithStmt>(next().pos);
    do
        stmt->objects.push_back(expression());
    while (accept(Tok::Comma));
    expect(Tok::Do, "'do'");
    stmt->body = parseStatement();
    return stmt;
}

StmtPtr Parser::parseSimple()
{
    const SourcePos pos = peek().pos;
    ExprPtr target = expression();
    if (accept(Tok::Assign)) {
        const ExprKind k = target->kind;
        // Only a name, a member or an indexed element can be assigned to.
        if (k != ExprKind::Name && k != ExprKind::Member && k != ExprKind::Index)
            fail(scriptMessage("No se puede asignar a esta expresión"), pos);
        return std::make_unique<AssignStmt>(pos, std::move(target), expression());
    }
    const ExprKind k = target->kind;
    // Without ':=', the expression must be something callable or a name, so a statement such as "1
    // + 2" is refused.
    if (k != ExprKind::Name && k != ExprKind::Member && k != ExprKind::Call && k != ExprKind::Index)
        fail(scriptMessage("Se esperaba una instrucción"), pos);
    return std::make_unique<CallStmt>(pos, std::move(target));
}

ExprPtr Parser::expression()
{
    enter();
    DepthGuard guard(m_depth);
    // Precedence runs from relational operators (lowest) through the additive operators +, -, or
    // and xor, then the multiplicative operators *, /, div, mod, and, shl and shr, up to factor.
    // Because and binds tighter than =, "a = 1 and b = 2" parses as a = (1 and b) = 2. Relational
    // operators chain to the left, so a = b = c means (a = b) = c. Each operator link holds one
    // more nesting level until the expression returns, so a flat chain of about maxNesting
    // operators is refused even without parentheses.
    DepthGuard links(m_depth, 0);
    ExprPtr left = simpleExpression();
    for (;;) {
        Op op;
        switch (peek().kind) {
        case Tok::Equal: op = Op::Eq; break;
        case Tok::NotEqual: op = Op::Ne; break;
        case Tok::Less: op = Op::Lt; break;
        case Tok::Greater: op = Op::Gt; break;
        case Tok::LessEqual: op = Op::Le; break;
        case Tok::GreaterEqual: op = Op::Ge; break;
        case Tok::In: op = Op::In; break;
        default:
            return left;
        }
        const SourcePos pos = next().pos;
        enter();
        ++links.count;
        left = std::make_unique<BinaryExpr>(pos, op, std::move(left), simpleExpression());
    }
}

ExprPtr Parser::simpleExpression()
{
    // The same link counting as in expression(): each operator adds a level, and all of them are
    // released together when the term chain ends.
    DepthGuard links(m_depth, 0);
    ExprPtr left = term();
    for (;;) {
        Op op;
        switch (peek().kind) {
        case Tok::Plus: op = Op::Add; break;
        case Tok::Minus: op = Op::Sub; break;
        case Tok::Or: op = Op::Or; break;
        case Tok::Xor: op = Op::Xor; break;
        default:
            return left;
        }
        const SourcePos pos = next().pos;
        enter();
        ++links.count;
        left = std::make_unique<BinaryExpr>(pos, op, std::move(left), term());
    }
}

ExprPtr Parser::term()
{
    // Multiplicative links are counted the same way, so long products also count toward the
    // nesting limit.
    DepthGuard links(m_depth, 0);
    ExprPtr left = factor();
    for (;;) {
        Op op;
        switch (peek().kind) {
        case Tok::Star: op = Op::Mul; break;
        case Tok::Slash: op = Op::Divide; break;
        case Tok::Div: op = Op::IntDiv; break;
        case Tok::Mod: op = Op::Mod; break;
        case Tok::And: op = Op::And; break;
        case Tok::Shl: op = Op::Shl; break;
        case Tok::Shr: op = Op::Shr; break;
        default:
            return left;
        }
        const SourcePos pos = next().pos;
        enter();
        ++links.count;
        left = std::make_unique<BinaryExpr>(pos, op, std::move(left), factor());
    }
}

ExprPtr Parser::factor()
{
    enter();
    DepthGuard guard(m_depth);
    const Token &token = peek();
    const SourcePos pos = token.pos;
    switch (token.kind) {
    case Tok::Not:
        next();
        // Unary operators recurse into factor, so "- - x" nests and applies to the tightest
        // operand, for example -a * b is (-a) * b.
        return std::make_unique<UnaryExpr>(pos, Op::Not, factor());
    case Tok::Minus:
        next();
        return std::make_unique<UnaryExpr>(pos, Op::Neg, factor());
    case Tok::Plus:
        next();
        return std::make_unique<UnaryExpr>(pos, Op::Pos, factor());
    case Tok::Number:
    case Tok::String: {
        Value literal = next().literal;
        // Literals and parenthesized expressions may be followed by member, index or call syntax,
        // such as 'abc'.Length.
        return designator(std::make_unique<LiteralExpr>(pos, std::move(literal)));
    }
    case Tok::Nil:
        next();
        // nil becomes an object value with an empty handle and takes no postfix syntax.
        return std::make_unique<LiteralExpr>(pos, Value::object(std::shared_ptr<ObjectHandle>()));
    case Tok::LParen: {
        next();
        ExprPtr inner = expression();
        expect(Tok::RParen, "')'");
        return designator(std::move(inner));
    }
    case Tok::LBracket:
        return setConstructor();
    case Tok::Identifier: {
        const QString name = next().text;
        return designator(std::make_unique<NameExpr>(pos, name));
    }
    case Tok::DataField: {
        next();
        return std::make_unique<DataFieldExpr>(pos, token.text, token.extra);
    }
    case Tok::ReportVariable: {
        next();
        return std::make_unique<ReportVariableExpr>(pos, token.text);
    }
    default:
        // failExpected always throws, so control never reaches the end of the function.
        failExpected("una expresión");
    }
}

ExprPtr Parser::designator(ExprPtr base)
{
    DepthGuard links(m_depth, 0);
    for (;;) {
        const SourcePos pos = peek().pos;
        // Each postfix link enters one nesting level, counted in links and released when the
        // designator returns.
        if (peek().kind == Tok::Dot || peek().kind == Tok::LBracket || peek().kind == Tok::LParen) {
            enter();
            ++links.count;
        }
        if (accept(Tok::Dot)) {
            // Any token with text is accepted as a member name, including keywords. Numbers,
            // strings, the end of input and text-less tokens are refused.
            const Token &member = peek();
            // Keywords are accepted as member names (ds.Next, sl.Delete...).
            if (member.kind == Tok::End || member.kind == Tok::Number || member.kind == Tok::String
                || member.text.isEmpty())
                failExpected("un identificador");
            next();
            base = std::make_unique<MemberExpr>(member.pos, std::move(base), member.text);
        } else if (accept(Tok::LBracket)) {
            auto index = std::make_unique<IndexExpr>(pos, std::move(base));
            do
                index->indices.push_back(expression());
            while (accept(Tok::Comma));
            expect(Tok::RBracket, "']'");
            base = std::move(index);
        } else if (peek().kind == Tok::LParen
                   && (base->kind == ExprKind::Name || base->kind == ExprKind::Member)) {
            next();
            auto call = std::make_unique<CallExpr>(pos, std::move(base));
            if (!accept(Tok::RParen)) {
                do
                    call->args.push_back(expression());
                while (accept(Tok::Comma));
                expect(Tok::RParen, "')'");
            }
            base = std::move(call);
        } else {
            return base;
        }
    }
}

ExprPtr Parser::setConstructor()
{
    auto set = std::make_unique<SetExpr>(next().pos);
    // An empty set "[]" is allowed. Items may be single values or ranges, as in [1, 3..5].
    if (accept(Tok::RBracket))
        return set;
    do {
        const SourcePos pos = peek().pos;
        ExprPtr low = expression();
        if (accept(Tok::DotDot))
            set->items.push_back(std::make_unique<RangeExpr>(pos, std::move(low), expression()));
        else
            set->items.push_back(std::move(low));
    } while (accept(Tok::Comma));
    expect(Tok::RBracket, "']'");
    return set;
}

} // namespace parvela::script
