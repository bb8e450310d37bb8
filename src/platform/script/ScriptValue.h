#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QObject;

namespace parvela::script {

class ScriptClass;
struct ArrayData;

// A host object as a script holds it: the object is held weakly, so a script that keeps a
// reference to an object the program has freed gets a script error, never a dangling pointer.
struct ObjectHandle {
    QPointer<QObject> object;
    const ScriptClass *cls = nullptr;
    // A plain value object that the handle owns (exceptions, objects made by a script).
    std::shared_ptr<QObject> owned;
};

// The longest text and the largest array a script may build; longer ones are a script error, so
// that a script cannot exhaust the program's memory by doubling a string in a loop.
constexpr qint64 maxScriptLength = 16 * 1024 * 1024;
// Throws ScriptError when a length exceeds maxScriptLength; returns it otherwise (negative gives 0).
qint64 checkedScriptLength(qint64 length);

enum class ValueType : unsigned char { Unassigned, Null, Boolean, Integer, Double, String, Object, Array };

// A script value with the rules of a Delphi variant: Unassigned and Null, booleans, 64-bit
// integers, doubles (dates are doubles counting days from 30 December 1899), strings, objects and
// arrays. Conversions follow the variant rules the scripts were written against.
class Value {
public:
    Value() = default;
    Value(bool b) : m_type(ValueType::Boolean) { m_int = b ? 1 : 0; }
    Value(int i) : m_type(ValueType::Integer) { m_int = i; }
    Value(qint64 i) : m_type(ValueType::Integer) { m_int = i; }
    Value(double d) : m_type(ValueType::Double) { m_double = d; }
    Value(const QString &s) : m_type(ValueType::String), m_string(s) {}
    Value(QString &&s) : m_type(ValueType::String), m_string(std::move(s)) {}
    Value(const char *) = delete;
    static Value null();
    static Value object(std::shared_ptr<ObjectHandle> handle);
    static Value object(QObject *object, const ScriptClass *cls);
    static Value array(std::shared_ptr<ArrayData> data);
    // From a QVariant of the data layer: null QVariants become Null, dates become day numbers.
    static Value fromVariant(const QVariant &variant);

    ValueType type() const { return m_type; }
    bool isUnassigned() const { return m_type == ValueType::Unassigned; }
    bool isNull() const { return m_type == ValueType::Null; }
    bool isEmptyOrNull() const { return m_type == ValueType::Unassigned || m_type == ValueType::Null; }
    bool isNumber() const { return m_type == ValueType::Integer || m_type == ValueType::Double; }
    bool isString() const { return m_type == ValueType::String; }
    bool isObject() const { return m_type == ValueType::Object; }
    bool isArray() const { return m_type == ValueType::Array; }

    // Raw access, valid only for the matching type.
    qint64 rawInt() const { return m_int; }
    double rawDouble() const { return m_double; }
    const QString &rawString() const { return m_string; }
    const std::shared_ptr<ObjectHandle> &handle() const { return m_object; }
    const std::shared_ptr<ArrayData> &arrayData() const { return m_array; }

    // Stores an integer in place, sparing the copy of a whole value when nothing is held on the heap.
    void setInteger(qint64 i)
    {
        if (m_type == ValueType::String || m_type == ValueType::Object || m_type == ValueType::Array) {
            *this = Value(i);
            return;
        }
        m_type = ValueType::Integer;
        m_int = i;
    }

    // Conversions; each throws ScriptError when the value cannot be converted.
    bool toBool() const;
    qint64 toInt() const;       // doubles round half to even, as variants do
    double toDouble() const;
    QString toString() const;   // Null and Unassigned give ""
    // The object, or nullptr for nil; a freed object throws.
    QObject *toObject() const;
    // For the program's data: Null as a null QVariant, objects as QObject pointers, arrays as lists.
    QVariant toVariant() const;

    // A short name of the type for messages ("Integer", "String", ...).
    QString typeName() const;

private:
    ValueType m_type = ValueType::Unassigned;
    union {
        qint64 m_int = 0;
        double m_double;
    };
    QString m_string;
    std::shared_ptr<ObjectHandle> m_object;
    std::shared_ptr<ArrayData> m_array;
};

struct ArrayData {
    qint64 low = 0;
    std::vector<Value> items;
};

// Delphi's text of a double for FloatToStr and string conversion: up to 15 significant digits, the
// decimal separator of the conversion settings.
QString floatToText(double value);
// The conversion settings (decimal separator and date order) the scripts run with.
struct ConversionSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
};
ConversionSettings &conversionSettings();

// Parses a number as StrToFloat does (either separator accepted); false when it is no number.
bool textToDouble(const QString &text, double &out);
bool textToInt(const QString &text, qint64 &out);

} // namespace parvela::script
