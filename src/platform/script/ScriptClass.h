#pragma once

#include "platform/script/ScriptValue.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class QObject;

namespace parvela::script {

using Args = std::vector<Value>;

// A property of a host class; indexed properties take their indices first (Strings[i], Values['k']).
struct PropertyDef {
    QString name;
    int indexCount = 0;
    std::function<Value(QObject *self, const Args &indices)> get;
    std::function<void(QObject *self, const Args &indices, const Value &value)> set;  // empty: read-only
};

struct MethodDef {
    QString name;
    int minArgs = 0;
    int maxArgs = 0;
    std::function<Value(QObject *self, Args &args)> call;
};

// A class made known to scripts: its name, the name of its ancestor, and the members a script may
// use. Members are looked up without regard to case, first in the class, then up its ancestors.
// Class methods (TStringList.Create) run without an object.
class ScriptClass {
public:
    ScriptClass(QString name, QString ancestorName) : m_name(std::move(name)), m_ancestorName(std::move(ancestorName)) {}

    const QString &name() const { return m_name; }
    const QString &ancestorName() const { return m_ancestorName; }

    ScriptClass &property(const QString &name, std::function<Value(QObject *)> get,
                          std::function<void(QObject *, const Value &)> set = {});
    ScriptClass &indexedProperty(const QString &name, int indexCount,
                                 std::function<Value(QObject *, const Args &)> get,
                                 std::function<void(QObject *, const Args &, const Value &)> set = {},
                                 bool isDefault = false);
    ScriptClass &method(const QString &name, int minArgs, int maxArgs, std::function<Value(QObject *, Args &)> call);
    ScriptClass &classMethod(const QString &name, int minArgs, int maxArgs, std::function<Value(Args &)> call);

    const PropertyDef *ownProperty(const QString &key) const;
    const MethodDef *ownMethod(const QString &key) const;
    const MethodDef *ownClassMethod(const QString &key) const;
    const QString &defaultPropertyKey() const { return m_defaultProperty; }

private:
    QString m_name;
    QString m_ancestorName;
    QHash<QString, PropertyDef> m_properties;
    QHash<QString, MethodDef> m_methods;
    QHash<QString, MethodDef> m_classMethods;
    QString m_defaultProperty;
};

// A function of a unit: its heading parsed from its declaration text, and the code it runs.
struct HostFunction {
    QString name;
    bool isFunction = true;
    int minArgs = 0;
    int maxArgs = 0;        // -1: any number (Format's open array is an array literal instead)
    std::vector<bool> byRef;
    std::vector<int> types;  // TypeRef::Base of each parameter, for conversion before the call
    std::vector<Value> defaults;
    int resultType = 0;
    std::function<Value(Args &args)> call;
};

} // namespace parvela::script
