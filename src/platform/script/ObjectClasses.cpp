// The general classes of the library: TObject, TComponent, TStrings/TStringList and Exception.
#include "platform/script/Interpreter.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptValue.h"
#include "platform/script/StandardLibrary.h"
#include "platform/script/StringListObject.h"

#include <QRegularExpression>

namespace parvela::script {

StringListObject::StringListObject(QObject *parent) : QObject(parent)
{
    // Records the script class name as a dynamic Qt property of the object.
    setProperty("scriptClass", QStringLiteral("TStringList"));
}

QString StringListObject::text() const
{
    // The full length, each line plus two for CRLF, is summed before building. It is checked
    // against the script length limit and charged at one step per 256 characters, so a budget
    // bounds the allocation. For lines "ab" and "c" the length is 4 + 3 = 7, which charges no
    // step.
    qint64 length = 0;
    for (const QString &line : lines)
        length += line.size() + 2;
    checkedScriptLength(length);
    chargeScriptSteps(length / 256);
    QString out;
    out.reserve(length);
    // Every line ends with CRLF, the last one included.
    for (const QString &line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

void StringListObject::setText(const QString &text)
{
    lines.clear();
    if (text.isEmpty())
        return;
    QString normalized = text;
    // CRLF, lone CR and lone LF all count as one line break. Only one trailing break is dropped,
    // so "a\r\nb\r\n" gives two lines and "a\n\n" gives "a" and "".
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normalized.endsWith(QLatin1Char('\n')))
        normalized.chop(1);
    lines = normalized.split(QLatin1Char('\n'));
}

QString StringListObject::commaText() const
{
    qint64 length = 0;
    // Two characters per character, plus two quotes and a comma, is the longest a quoted item can
    // become, so the check bounds the result before any part is built.
    for (const QString &line : lines)
        length += 2 * line.size() + 3;
    checkedScriptLength(length);
    chargeScriptSteps(length / 256);
    QStringList parts;
    for (const QString &line : lines) {
        // Items holding whitespace, a comma or a quote, and empty items, are quoted with inner
        // quotes doubled: the lines a b and c give "a b",c.
        if (line.contains(QRegularExpression(QStringLiteral("[\\s,\"]"))) || line.isEmpty()) {
            QString quoted = line;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            parts << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            parts << line;
        }
    }
    return parts.join(QLatin1Char(','));
}

void StringListObject::setCommaText(const QString &text)
{
    // Empty text gives no lines, and a trailing comma adds no empty item: "a," gives one line.
    lines.clear();
    int i = 0;
    while (i < text.size()) {
        // Leading spaces before each item are skipped.
        while (i < text.size() && text.at(i) == QLatin1Char(' '))
            ++i;
        QString item;
        if (i < text.size() && text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < text.size()) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
            // After a closing quote, anything up to the next comma is dropped: "x""y" z,w gives
            // x"y and w.
            while (i < text.size() && text.at(i) != QLatin1Char(','))
                ++i;
        } else {
            while (i < text.size() && text.at(i) != QLatin1Char(','))
                item += text.at(i++);
            // Unquoted items are trimmed of surrounding whitespace.
            item = item.trimmed();
        }
        lines << item;
        if (i < text.size() && text.at(i) == QLatin1Char(','))
            ++i;
    }
}

namespace {
StringListObject *strings(QObject *self)
{
    // Nothing is checked: self must really be a StringListObject, as it is for the TStrings
    // members registered below.
    return static_cast<StringListObject *>(self);
}

int lineIndex(StringListObject *list, const Value &index)
{
    // Valid indexes run from 0 to Count - 1; anything else throws the list-index error with the
    // index asked for.
    const qint64 i = index.toInt();
    if (i < 0 || i >= list->lines.size())
        throw ScriptError(scriptMessage("Índice de lista fuera de los límites (%1)").arg(i));
    return int(i);
}

int nameIndex(StringListObject *list, const QString &name)
{
    // Returns the first line whose text before its first '=' matches name case-insensitively.
    // Lines without '=' never match, and -1 means no match.
    for (int i = 0; i < list->lines.size(); ++i) {
        const QString &line = list->lines.at(i);
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Value ownedObject(std::shared_ptr<QObject> object, const ScriptClass *cls)
{
    // The handle points at the object for access, and its owned shared pointer keeps the object
    // alive while the handle exists.
    auto handle = std::make_shared<ObjectHandle>();
    handle->object = object.get();
    handle->cls = cls;
    handle->owned = std::move(object);
    return Value::object(std::move(handle));
}

QObject *findOwned(QObject *owner, const QString &name)
{
    // Direct children are compared first, so a direct child wins over a deeper one with the same
    // name. Then each child's subtree is searched in turn; comparison is case-insensitive.
    const QObjectList children = owner->children();
    for (QObject *child : children)
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    for (QObject *child : children)
        if (QObject *found = findOwned(child, name))
            return found;
    return nullptr;
}
} // namespace

QObject *findComponentByName(QObject *owner, const QString &name)
{
    // A null owner or an empty name finds nothing.
    return owner && !name.isEmpty() ? findOwned(owner, name) : nullptr;
}

void registerObjectClasses(ScriptUnit &u)
{
    // Each class names its parent class. The lambdas hold u by reference or through unit, so the
    // unit must outlive every class registered here.
    u.addClass(QStringLiteral("TObject"), QString())
        .property(QStringLiteral("ClassName"), [&u](QObject *self) {
            const ScriptClass *cls = u.classOf(self);
            // Falls back to "TObject" when the unit knows no class for the object.
            return Value(cls ? cls->name() : QStringLiteral("TObject"));
        });

    u.addClass(QStringLiteral("TPersistent"), QStringLiteral("TObject"));
    u.addClass(QStringLiteral("TComponent"), QStringLiteral("TPersistent"))
        .property(QStringLiteral("Name"), [](QObject *self) { return Value(self->objectName()); })
        .property(QStringLiteral("Owner"), [&u](QObject *self) { return u.wrap(self->parent()); })
        .property(QStringLiteral("ComponentCount"), [](QObject *self) { return Value(qint64(self->children().size())); })
        .indexedProperty(QStringLiteral("Components"), 1, [&u](QObject *self, const Args &i) {
            const QObjectList children = self->children();
            const qint64 at = i[0].toInt();
            // Indexes are checked against the current children, from 0 to ComponentCount - 1.
            if (at < 0 || at >= children.size())
                throw ScriptError(scriptMessage("Índice de lista fuera de los límites (%1)").arg(at));
            return u.wrap(children.at(int(at)));
        })
        .method(QStringLiteral("FindComponent"), 1, 1, [&u](QObject *self, Args &a) {
            return u.wrap(findComponentByName(self, a[0].toString()));
        });

    auto *unit = &u;
    u.addClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent"))
        .property(QStringLiteral("Count"), [](QObject *self) { return Value(qint64(strings(self)->lines.size())); })
        .property(QStringLiteral("Text"), [](QObject *self) { return Value(strings(self)->text()); },
                  [](QObject *self, const Value &v) { strings(self)->setText(v.toString()); })
        .property(QStringLiteral("CommaText"), [](QObject *self) { return Value(strings(self)->commaText()); },
                  [](QObject *self, const Value &v) { strings(self)->setCommaText(v.toString()); })
        .indexedProperty(QStringLiteral("Strings"), 1,
                         [](QObject *self, const Args &i) { return Value(strings(self)->lines.at(lineIndex(strings(self), i[0]))); },
                         [](QObject *self, const Args &i, const Value &v) { strings(self)->lines[lineIndex(strings(self), i[0])] = v.toString(); },
                         true)
        .indexedProperty(QStringLiteral("Names"), 1, [](QObject *self, const Args &i) {
            const QString line = strings(self)->lines.at(lineIndex(strings(self), i[0]));
            const int eq = line.indexOf(QLatin1Char('='));
            // The part before the first '=', or empty when the line has none.
            return Value(eq >= 0 ? line.left(eq) : QString());
        })
        .indexedProperty(QStringLiteral("Values"), 1,
                         [](QObject *self, const Args &i) {
                             const int at = nameIndex(strings(self), i[0].toString());
                             // section from 1 keeps everything after the first '=', so "a=b=c"
                             // gives "b=c"; an unknown name gives an empty text.
                             return Value(at < 0 ? QString() : strings(self)->lines.at(at).section(QLatin1Char('='), 1));
                         },
                         [](QObject *self, const Args &i, const Value &v) {
                             StringListObject *list = strings(self);
                             const QString name = i[0].toString();
                             const int at = nameIndex(list, name);
                             // Assigning an empty value removes the entry. Otherwise the line is
                             // replaced or appended as name=value, spelled with the name as
                             // written here.
                             if (v.toString().isEmpty()) {
                                 if (at >= 0)
                                     list->lines.removeAt(at);
                             } else if (at >= 0) {
                                 list->lines[at] = name + QLatin1Char('=') + v.toString();
                             } else {
                                 list->lines << name + QLatin1Char('=') + v.toString();
                             }
                         })
        .method(QStringLiteral("Add"), 1, 1, [](QObject *self, Args &a) {
            strings(self)->lines << a[0].toString();
            // Returns the index of the new line, Count - 1.
            return Value(qint64(strings(self)->lines.size() - 1));
        })
        .method(QStringLiteral("Insert"), 2, 2, [](QObject *self, Args &a) {
            const qint64 at = a[0].toInt();
            // An index equal to Count is allowed and appends the line.
            if (at < 0 || at > strings(self)->lines.size())
                throw ScriptError(scriptMessage("Índice de lista fuera de los límites (%1)").arg(at));
            strings(self)->lines.insert(int(at), a[1].toString());
            return Value();
        })
        .method(QStringLiteral("Delete"), 1, 1, [](QObject *self, Args &a) {
            strings(self)->lines.removeAt(lineIndex(strings(self), a[0]));
            return Value();
        })
        .method(QStringLiteral("Clear"), 0, 0, [](QObject *self, Args &) {
            strings(self)->lines.clear();
            return Value();
        })
        .method(QStringLiteral("IndexOf"), 1, 1, [](QObject *self, Args &a) {
            const QString wanted = a[0].toString();
            const QStringList &lines = strings(self)->lines;
            // Matches whole lines case-insensitively and returns the first index, or -1.
            for (int i = 0; i < lines.size(); ++i)
                if (lines.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
                    return Value(qint64(i));
            return Value(qint64(-1));
        })
        .method(QStringLiteral("IndexOfName"), 1, 1, [](QObject *self, Args &a) { return Value(qint64(nameIndex(strings(self), a[0].toString()))); });

    u.addClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"))
        .classMethod(QStringLiteral("Create"), 0, 0, [unit](Args &) {
            // Classes are found by their lower-case name.
            return ownedObject(std::make_shared<StringListObject>(), unit->findClass(QStringLiteral("tstringlist")));
        })
        .method(QStringLiteral("Sort"), 0, 0, [](QObject *self, Args &) {
            // Sorts in place, ignoring case.
            strings(self)->lines.sort(Qt::CaseInsensitive);
            return Value();
        });

    u.addClass(QStringLiteral("Exception"), QStringLiteral("TObject"))
        .classMethod(QStringLiteral("Create"), 1, 1, [unit](Args &a) {
            return ownedObject(std::make_shared<ExceptionObject>(a[0].toString()), unit->findClass(QStringLiteral("exception")));
        })
        .property(QStringLiteral("Message"), [](QObject *self) { return Value(self->property("message").toString()); });
}

} // namespace parvela::script
