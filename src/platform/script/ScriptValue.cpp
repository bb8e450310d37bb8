/*
 * Implements the script value's conversions with variant-like rules, along with the numeric text
 * helpers they share. Each to* conversion throws ScriptError through cannotConvert when a type has
 * no conversion to the target. Number text is read and written with the decimal separator of the
 * process-wide conversion settings, so changing those settings changes how every value converts to
 * and from text. Object values hold a handle with a weak pointer, so a freed object is only
 * noticed when toObject is called.
 */
#include "platform/script/ScriptValue.h"

#include "platform/script/ScriptClass.h"
#include "platform/script/ScriptDates.h"
#include "platform/script/ScriptError.h"

#include <QDateTime>
#include <cmath>

namespace parvela::script {

namespace {
[[noreturn]] void cannotConvert(const Value &value, const char *target)
{
    // The message names the value's script type, which for objects is the class name.
    throw ScriptError(scriptMessage("No se puede convertir un valor de tipo %1 a %2")
                          .arg(value.typeName(), QString::fromLatin1(target)));
}

qint64 roundHalfEven(double d, const Value &original)
{
    // NaN, infinities and values near or beyond the 64-bit range are a conversion error rather
    // than an undefined cast.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        cannotConvert(original, "Integer");
    // For example, 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(d)); // the default rounding mode rounds halves to even
}
} // namespace

qint64 checkedScriptLength(qint64 length)
{
    if (length > maxScriptLength)
        throw ScriptError(scriptMessage("Longitud demasiado grande: %1").arg(length));
    // The limit is checked first; a negative length is then clamped to 0.
    return length < 0 ? 0 : length;
}

ConversionSettings &conversionSettings()
{
    // There is one instance for the whole process, shared by every script and every conversion.
    static ConversionSettings settings;
    return settings;
}

Value Value::null()
{
    Value v;
    v.m_type = ValueType::Null;
    return v;
}

Value Value::object(std::shared_ptr<ObjectHandle> handle)
{
    Value v;
    v.m_type = ValueType::Object;
    v.m_object = std::move(handle);
    return v;
}

Value Value::object(QObject *object, const ScriptClass *cls)
{
    // A null QObject becomes an Object value with an empty handle, which toObject reads as nil.
    if (!object)
        return Value::object(std::shared_ptr<ObjectHandle>());
    auto handle = std::make_shared<ObjectHandle>();
    handle->object = object;
    handle->cls = cls;
    return Value::object(std::move(handle));
}

Value Value::array(std::shared_ptr<ArrayData> data)
{
    Value v;
    v.m_type = ValueType::Array;
    v.m_array = std::move(data);
    return v;
}

Value Value::fromVariant(const QVariant &variant)
{
    // A valid but null QVariant, such as a null data field, also becomes Null.
    if (!variant.isValid() || variant.isNull())
        return Value::null();
    switch (variant.typeId()) {
    case QMetaType::Bool:
        return Value(variant.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Every integer width becomes the script's 64-bit Integer.
        return Value(variant.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(variant.toDouble());
    case QMetaType::QDate:
        return Value(dateToDays(variant.toDate()));
    case QMetaType::QDateTime:
        return Value(dateTimeToDays(variant.toDateTime()));
    case QMetaType::QTime:
        // A time alone becomes a fraction of a day, e.g. 12:00 gives 0.5.
        return Value(variant.toTime().msecsSinceStartOfDay() / 86400000.0);
    default:
        return Value(variant.toString());
    }
}

bool Value::toBool() const
{
    switch (m_type) {
    case ValueType::Unassigned:
        return false;
    case ValueType::Boolean:
    case ValueType::Integer:
        return m_int != 0;
    case ValueType::Double:
        return m_double != 0.0;
    case ValueType::String: {
        // The text "true" or "false" matches in any case; other text is read as a number, e.g.
        // "0,0" is false with the comma separator, and text that is no number throws.
        if (m_string.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (m_string.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d = 0;
        if (textToDouble(m_string, d))
            return d != 0.0;
        break;
    }
    // Null, objects and arrays cannot be booleans.
    default:
        break;
    }
    cannotConvert(*this, "Boolean");
}

qint64 Value::toInt() const
{
    switch (m_type) {
    case ValueType::Unassigned:
        return 0;
    case ValueType::Boolean:
        // True converts to -1.
        return m_int ? -1 : 0;
    case ValueType::Integer:
        return m_int;
    case ValueType::Double:
        return roundHalfEven(m_double, *this);
    case ValueType::String: {
        // Integer text is tried first, so "$FF" gives 255; decimal text is tried next and rounded,
        // e.g. "2,5" gives 2.
        qint64 i = 0;
        if (textToInt(m_string, i))
            return i;
        double d = 0;
        if (textToDouble(m_string, d))
            return roundHalfEven(d, *this);
        break;
    }
    default:
        break;
    }
    cannotConvert(*this, "Integer");
}

double Value::toDouble() const
{
    switch (m_type) {
    case ValueType::Unassigned:
        return 0.0;
    case ValueType::Boolean:
        return m_int ? -1.0 : 0.0;
    case ValueType::Integer:
        return double(m_int);
    case ValueType::Double:
        return m_double;
    case ValueType::String: {
        double d = 0;
        if (textToDouble(m_string, d))
            return d;
        break;
    }
    default:
        break;
    }
    cannotConvert(*this, "Double");
}

QString Value::toString() const
{
    switch (m_type) {
    case ValueType::Unassigned:
    case ValueType::Null:
        // Null and Unassigned give an empty string, while objects and arrays throw.
        return QString();
    case ValueType::Boolean:
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case ValueType::Integer:
        return QString::number(m_int);
    case ValueType::Double:
        return floatToText(m_double);
    case ValueType::String:
        return m_string;
    default:
        cannotConvert(*this, "String");
    }
}

QObject *Value::toObject() const
{
    if (m_type == ValueType::Unassigned || m_type == ValueType::Null)
        return nullptr;
    if (m_type != ValueType::Object)
        cannotConvert(*this, "TObject");
    // An Object with an empty handle is nil.
    if (!m_object)
        return nullptr;
    // The weak pointer has gone null because the object was freed after the script got it.
    if (!m_object->object)
        throw ScriptError(scriptMessage("El objeto ya no existe"));
    return m_object->object.data();
}

QVariant Value::toVariant() const
{
    switch (m_type) {
    case ValueType::Unassigned:
        return QVariant();
    case ValueType::Null:
        // Null becomes a null QVariant typed as QString, unlike Unassigned, which gives an invalid
        // QVariant.
        return QVariant(QMetaType(QMetaType::QString));
    case ValueType::Boolean:
        return QVariant(m_int != 0);
    case ValueType::Integer:
        return QVariant(m_int);
    case ValueType::Double:
        return QVariant(m_double);
    case ValueType::String:
        return QVariant(m_string);
    case ValueType::Object:
        // A freed or nil object gives a null QObject pointer instead of throwing.
        return QVariant::fromValue(m_object ? m_object->object.data() : static_cast<QObject *>(nullptr));
    case ValueType::Array: {
        QVariantList items;
        for (const Value &item : m_array->items)
            items.append(item.toVariant());
        return items;
    }
    }
    return QVariant();
}

QString Value::typeName() const
{
    switch (m_type) {
    case ValueType::Unassigned:
        return QStringLiteral("Unassigned");
    case ValueType::Null:
        return QStringLiteral("Null");
    case ValueType::Boolean:
        return QStringLiteral("Boolean");
    case ValueType::Integer:
        return QStringLiteral("Integer");
    case ValueType::Double:
        return QStringLiteral("Double");
    case ValueType::String:
        return QStringLiteral("String");
    case ValueType::Object:
        return m_object && m_object->cls ? m_object->cls->name() : QStringLiteral("TObject");
    case ValueType::Array:
        return QStringLiteral("Array");
    }
    return QString();
}

QString floatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // This keeps up to 15 significant digits, and an exponent form such as 1e+20 is rewritten
    // below.
    QString text = QString::number(value, 'g', 15);
    const int e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        // Drops the exponent's sign and leading zeros, so "1e+20" becomes "1E20" and "1e-05"
        // becomes "1E-5".
        exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    // The separator is swapped last, so 1.5 becomes "1,5" with the default settings.
    text.replace(QLatin1Char('.'), conversionSettings().decimalSeparator);
    return text;
}

bool textToInt(const QString &text, qint64 &out)
{
    const QString t = text.trimmed();
    bool ok = false;
    // A leading '$' marks hexadecimal; no other prefix and no thousands separator is accepted.
    if (t.startsWith(QLatin1Char('$')))
        out = t.mid(1).toLongLong(&ok, 16);
    else
        out = t.toLongLong(&ok, 10);
    return ok;
}

bool textToDouble(const QString &text, double &out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The configured separator becomes a point, and a point already there is read as well, so
    // either separator works.
    t.replace(conversionSettings().decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    out = t.toDouble(&ok);
    // Non-finite results are refused, so no text yields NaN or an infinity.
    return ok && std::isfinite(out);
}

} // namespace parvela::script
