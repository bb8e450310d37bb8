#pragma once

#include "platform/script/ScriptClass.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

namespace parvela::script {

// What a unit asks of the person when a script of its chain runs long: after afterMs of one run,
// askToStop is called with the time the run has taken (and again afterMs after each answer "no");
// true stops the run with a script error that the script cannot catch.
struct LongRunWatch {
    qint64 afterMs = 0;
    std::function<bool(qint64 ranMs)> askToStop;
};

// A unit of host declarations that scripts see: functions (declared by their Pascal heading),
// classes and named objects. Units form a chain through their parent; a name is looked up in the
// unit first and then up the chain, ending at the standard library's unit.
class ScriptUnit {
public:
    explicit ScriptUnit(const ScriptUnit *parent = nullptr) : m_parent(parent) {}
    ScriptUnit(const ScriptUnit &) = delete;
    ScriptUnit &operator=(const ScriptUnit &) = delete;

    const ScriptUnit *parent() const { return m_parent; }
    void setParent(const ScriptUnit *parent) { m_parent = parent; }

    // A class and the name of its ancestor (which may be registered later, or never).
    ScriptClass &addClass(const QString &name, const QString &ancestorName);
    // A function from its declaration text, e.g. "function qvRound(dValue: double; nDigits: integer = 2): double".
    // Arguments reach the code converted to the declared types, with defaults filled in.
    // Throws ScriptError when the text is not a valid heading.
    void addFunction(const QString &declaration, std::function<Value(Args &)> call);
    // A library routine with a free number of arguments; byRefMask marks var parameters (bit i).
    void addRoutine(const QString &name, int minArgs, int maxArgs, std::function<Value(Args &)> call,
                    unsigned byRefMask = 0, bool isFunction = true);
    // A named object; held weakly, so a freed object is an error in the script, not a crash.
    void addObject(const QString &name, QObject *object);
    void clearObjects();
    // The class of a host object: its "scriptClass" property, else the first registered class
    // named like a class of its Qt class chain, else TComponent.
    const ScriptClass *classOf(const QObject *object) const;
    Value wrap(QObject *object) const;

    // Watches every run of the scripts whose chain holds this unit; the nearest unit's watch applies.
    void setLongRunWatch(LongRunWatch watch) { m_watch = std::move(watch); }
    const LongRunWatch *longRunWatch() const;

    const HostFunction *findFunction(const QString &key) const;
    const ScriptClass *findClass(const QString &key) const;
    // Whether a named object exists along the chain; its object may since have been freed.
    bool findObject(const QString &key, QPointer<QObject> &object) const;

    // Members along a class's ancestors (a cycle of ancestor names ends the walk).
    const PropertyDef *findProperty(const ScriptClass *cls, const QString &key) const;
    const MethodDef *findMethod(const ScriptClass *cls, const QString &key) const;
    const MethodDef *findClassMethod(const ScriptClass *cls, const QString &key) const;
    const PropertyDef *defaultProperty(const ScriptClass *cls) const;
    bool inheritsFrom(const ScriptClass *cls, const QString &ancestorKey) const;

private:
    template <typename Visit>
    const void *walkAncestors(const ScriptClass *cls, Visit visit) const;

    const ScriptUnit *m_parent;
    QHash<QString, std::shared_ptr<ScriptClass>> m_classes;
    QHash<QString, std::shared_ptr<HostFunction>> m_functions;
    QHash<QString, QPointer<QObject>> m_objects;
    LongRunWatch m_watch;
};

} // namespace parvela::script
