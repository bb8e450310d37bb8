/*
 * Builds the member tables of a host class for scripts: each registration stores a definition
 * under the lower-cased name and returns the class, so calls can be chained. The own* lookups read
 * those tables by a key that is already lower-case, and they do not look at ancestors. Plain
 * properties are adapted to the indexed form, so every PropertyDef getter and setter takes an
 * index list, which stays empty for plain ones. Class methods are adapted to the method form and
 * ignore the object.
 */
#include "platform/script/ScriptClass.h"

namespace parvela::script {

ScriptClass &ScriptClass::property(const QString &name, std::function<Value(QObject *)> get,
                                   std::function<void(QObject *, const Value &)> set)
{
    PropertyDef def;
    def.name = name;
    def.get = [get = std::move(get)](QObject *self, const Args &) { return get(self); };
    // An empty setter leaves def.set empty, and an empty set is what marks the property read-only.
    if (set)
        def.set = [set = std::move(set)](QObject *self, const Args &, const Value &v) { set(self, v); };
    // Registering the same name again, in any case, replaces the earlier definition.
    m_properties.insert(name.toLower(), std::move(def));
    return *this;
}

ScriptClass &ScriptClass::indexedProperty(const QString &name, int indexCount,
                                          std::function<Value(QObject *, const Args &)> get,
                                          std::function<void(QObject *, const Args &, const Value &)> set,
                                          bool isDefault)
{
    PropertyDef def;
    def.name = name;
    def.indexCount = indexCount;
    def.get = std::move(get);
    def.set = std::move(set);
    m_properties.insert(name.toLower(), std::move(def));
    // Only the last property registered with isDefault becomes the default; the key is stored
    // lower-case, as ownProperty expects.
    if (isDefault)
        m_defaultProperty = name.toLower();
    return *this;
}

ScriptClass &ScriptClass::method(const QString &name, int minArgs, int maxArgs,
                                 std::function<Value(QObject *, Args &)> call)
{
    m_methods.insert(name.toLower(), MethodDef{name, minArgs, maxArgs, std::move(call)});
    return *this;
}

ScriptClass &ScriptClass::classMethod(const QString &name, int minArgs, int maxArgs, std::function<Value(Args &)> call)
{
    MethodDef def{name, minArgs, maxArgs, [call = std::move(call)](QObject *, Args &args) { return call(args); }};
    m_classMethods.insert(name.toLower(), std::move(def));
    return *this;
}

const PropertyDef *ScriptClass::ownProperty(const QString &key) const
{
    const auto it = m_properties.constFind(key);
    return it == m_properties.constEnd() ? nullptr : &*it;
}

const MethodDef *ScriptClass::ownMethod(const QString &key) const
{
    const auto it = m_methods.constFind(key);
    return it == m_methods.constEnd() ? nullptr : &*it;
}

const MethodDef *ScriptClass::ownClassMethod(const QString &key) const
{
    const auto it = m_classMethods.constFind(key);
    return it == m_classMethods.constEnd() ? nullptr : &*it;
}

} // namespace parvela::script
