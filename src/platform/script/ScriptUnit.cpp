/*
 * Registers host functions, classes and named objects in a unit, and resolves names through the
 * chain of parent units, nearest unit first. Every table is keyed by the lower-cased name, so the
 * find* methods expect a key that is already lower-case. Class members are resolved by walking a
 * class's ancestor names, and each ancestor is looked up with findClass along the same chain, so
 * an ancestor may live in a parent unit. classOf and wrap turn a QObject into a script value that
 * carries its class.
 */
#include "platform/script/ScriptUnit.h"

#include "platform/script/Parser.h"

#include <QObject>

namespace parvela::script {

ScriptClass &ScriptUnit::addClass(const QString &name, const QString &ancestorName)
{
    auto cls = std::make_shared<ScriptClass>(name, ancestorName);
    m_classes.insert(name.toLower(), cls);
    return *cls;
}

void ScriptUnit::addFunction(const QString &declaration, std::function<Value(Args &)> call)
{
    // The parser throws ScriptError when the declaration is not a valid heading, and nothing is
    // registered then.
    RoutineHeading heading = Parser::parseHeading(declaration);
    auto fn = std::make_shared<HostFunction>();
    fn->name = heading.name;
    fn->isFunction = heading.isFunction;
    fn->minArgs = heading.minArgs();
    // maxArgs is the full parameter count, so a function declared by heading never takes a
    // variable number of arguments.
    fn->maxArgs = int(heading.params.size());
    fn->resultType = int(heading.result.base);
    for (ParamDecl &param : heading.params) {
        fn->byRef.push_back(param.byRef);
        fn->types.push_back(int(param.type.base));
        // A parameter without a default keeps an Unassigned entry in defaults, so byRef, types and
        // defaults stay parallel to the parameters.
        Value def;
        if (param.hasDefault) {
            // Defaults of host declarations are literals, possibly negated.
            const Expr *e = param.defaultExpr.get();
            bool negate = false;
            // A single leading minus is unwrapped, and anything else that is not a literal is
            // rejected.
            if (e->kind == ExprKind::Unary && static_cast<const UnaryExpr *>(e)->op == Op::Neg) {
                negate = true;
                e = static_cast<const UnaryExpr *>(e)->operand.get();
            }
            if (e->kind != ExprKind::Literal)
                throw ScriptError(scriptMessage("Se esperaba una expresión constante"), e->pos);
            def = static_cast<const LiteralExpr *>(e)->value;
            if (negate)
                def = def.type() == ValueType::Integer ? Value(-def.rawInt()) : Value(-def.toDouble());
        }
        fn->defaults.push_back(def);
    }
    fn->call = std::move(call);
    m_functions.insert(heading.name.toLower(), std::move(fn));
}

void ScriptUnit::addRoutine(const QString &name, int minArgs, int maxArgs, std::function<Value(Args &)> call,
                            unsigned byRefMask, bool isFunction)
{
    auto fn = std::make_shared<HostFunction>();
    fn->name = name;
    fn->isFunction = isFunction;
    fn->minArgs = minArgs;
    fn->maxArgs = maxArgs;
    // With maxArgs -1 (any number), only the first minArgs parameters get slots, and further
    // arguments have no recorded var flag.
    const int count = maxArgs < 0 ? minArgs : maxArgs;
    for (int i = 0; i < count; ++i) {
        // Bit i of the mask marks parameter i as var; every parameter is typed Variant, so
        // arguments reach the code unconverted.
        fn->byRef.push_back((byRefMask >> i) & 1u);
        fn->types.push_back(int(TypeRef::Base::Variant));
        fn->defaults.emplace_back();
    }
    fn->call = std::move(call);
    m_functions.insert(name.toLower(), std::move(fn));
}

void ScriptUnit::addObject(const QString &name, QObject *object)
{
    // A name added twice keeps only the last object.
    m_objects.insert(name.toLower(), QPointer<QObject>(object));
}

void ScriptUnit::clearObjects()
{
    m_objects.clear();
}

const ScriptClass *ScriptUnit::classOf(const QObject *object) const
{
    if (!object)
        return nullptr;
    const QVariant declared = object->property("scriptClass");
    if (declared.isValid()) {
        // A declared scriptClass that names an unknown class falls through to the Qt class chain.
        if (const ScriptClass *cls = findClass(declared.toString().toLower()))
            return cls;
    }
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        QString name = QString::fromLatin1(meta->className());
        // Qt class names carry their namespaces, e.g. "a::TFoo", so only the part after the last
        // colon is matched.
        const int colon = name.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0)
            name = name.mid(colon + 1);
        if (const ScriptClass *cls = findClass(name.toLower()))
            return cls;
    }
    // This returns nullptr when no unit of the chain registers TComponent.
    return findClass(QStringLiteral("tcomponent"));
}

Value ScriptUnit::wrap(QObject *object) const
{
    return Value::object(object, classOf(object));
}

const LongRunWatch *ScriptUnit::longRunWatch() const
{
    for (const ScriptUnit *unit = this; unit; unit = unit->m_parent) {
        // A unit whose watch has no askToStop is passed over, so a parent unit's watch applies
        // instead.
        if (unit->m_watch.askToStop)
            return &unit->m_watch;
    }
    return nullptr;
}

const HostFunction *ScriptUnit::findFunction(const QString &key) const
{
    // The first unit that holds the key wins, so a unit can hide a parent's function of the same
    // name.
    for (const ScriptUnit *unit = this; unit; unit = unit->m_parent) {
        const auto it = unit->m_functions.constFind(key);
        if (it != unit->m_functions.constEnd())
            return it->get();
    }
    return nullptr;
}

const ScriptClass *ScriptUnit::findClass(const QString &key) const
{
    for (const ScriptUnit *unit = this; unit; unit = unit->m_parent) {
        const auto it = unit->m_classes.constFind(key);
        if (it != unit->m_classes.constEnd())
            return it->get();
    }
    return nullptr;
}

bool ScriptUnit::findObject(const QString &key, QPointer<QObject> &object) const
{
    for (const ScriptUnit *unit = this; unit; unit = unit->m_parent) {
        const auto it = unit->m_objects.constFind(key);
        if (it != unit->m_objects.constEnd()) {
            // The copied pointer may already be null if the object was freed; true still reports
            // that the name exists.
            object = *it;
            return true;
        }
    }
    return false;
}

template <typename Visit>
const void *ScriptUnit::walkAncestors(const ScriptClass *cls, Visit visit) const
{
    const ScriptClass *seen[32];
    int count = 0;
    // At most 32 classes are visited, and a deeper chain ends the walk as not found.
    while (cls && count < 32) {
        for (int i = 0; i < count; ++i)
            if (seen[i] == cls)
                return nullptr;  // the ancestor names go round in a circle
        seen[count++] = cls;
        if (const void *found = visit(cls))
            return found;
        // An ancestor name that no unit of the chain registers ends the walk.
        cls = cls->ancestorName().isEmpty() ? nullptr : findClass(cls->ancestorName().toLower());
    }
    return nullptr;
}

const PropertyDef *ScriptUnit::findProperty(const ScriptClass *cls, const QString &key) const
{
    return static_cast<const PropertyDef *>(
        walkAncestors(cls, [&](const ScriptClass *c) -> const void * { return c->ownProperty(key); }));
}

const MethodDef *ScriptUnit::findMethod(const ScriptClass *cls, const QString &key) const
{
    return static_cast<const MethodDef *>(
        walkAncestors(cls, [&](const ScriptClass *c) -> const void * { return c->ownMethod(key); }));
}

const MethodDef *ScriptUnit::findClassMethod(const ScriptClass *cls, const QString &key) const
{
    return static_cast<const MethodDef *>(
        walkAncestors(cls, [&](const ScriptClass *c) -> const void * { return c->ownClassMethod(key); }));
}

const PropertyDef *ScriptUnit::defaultProperty(const ScriptClass *cls) const
{
    return static_cast<const PropertyDef *>(walkAncestors(cls, [&](const ScriptClass *c) -> const void * {
        // The nearest class that set a default supplies it, so a descendant's default hides an
        // ancestor's.
        return c->defaultPropertyKey().isEmpty() ? nullptr : c->ownProperty(c->defaultPropertyKey());
    }));
}

bool ScriptUnit::inheritsFrom(const ScriptClass *cls, const QString &ancestorKey) const
{
    return walkAncestors(cls, [&](const ScriptClass *c) -> const void * {
               // The class itself counts, so a class inherits from itself; ancestorKey must
               // already be lower-case.
               return c->name().toLower() == ancestorKey ? c : nullptr;
           }) != nullptr;
}

} // namespace parvela::script
