// Variant arithmetic and comparison with the rules the scripts were written against: Null spreads
// through arithmetic, "+" joins strings, "/" always gives a real, integers wrap around.
#include "platform/script/Interpreter.h"

#include <QObject>
#include <cmath>
#include <limits>

namespace parvela::script {

namespace {
// Sorts a value for the numeric step at the end of binaryOperation. Unassigned and Boolean are
// grouped with Integer as Int, so an empty value or a Boolean beside a number takes the integer
// path.
enum class Kind { Int, Real, Text, Other };

Kind numericKind(const Value &v)
{
    switch (v.type()) {
    case ValueType::Unassigned:
    case ValueType::Boolean:
    case ValueType::Integer:
        return Kind::Int;
    case ValueType::Double:
        return Kind::Real;
    case ValueType::String:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

// The sum is computed on unsigned 64-bit values, where overflow is defined to wrap modulo 2^64,
// and is then cast back. For example, wrapAdd(INT64_MAX, 1) gives INT64_MIN instead of undefined
// signed overflow.
qint64 wrapAdd(qint64 a, qint64 b) { return qint64(quint64(a) + quint64(b)); }
qint64 wrapSub(qint64 a, qint64 b) { return qint64(quint64(a) - quint64(b)); }
qint64 wrapMul(qint64 a, qint64 b) { return qint64(quint64(a) * quint64(b)); }

[[noreturn]] void divisionByZero()
{
    throw ScriptError(scriptMessage("División por cero"));
}

[[noreturn]] void invalidOperands(const Value &l, const Value &r)
{
    throw ScriptError(scriptMessage("Operación no válida entre %1 y %2").arg(l.typeName(), r.typeName()));
}

// The comparisons of two values of one ordered type; an empty value for any other operator.
template <typename T>
Value comparison(Op op, const T &a, const T &b)
{
    switch (op) {
    case Op::Eq: return Value(a == b);
    case Op::Ne: return Value(a != b);
    case Op::Lt: return Value(a < b);
    case Op::Gt: return Value(a > b);
    case Op::Le: return Value(a <= b);
    case Op::Ge: return Value(a >= b);
    default: return Value();
    }
}

// "/" never stays integral: 7 / 2 gives the real 3.5. The operators accepted by
// isIntegerArithmetic go through integerArithmetic. Everything else goes to comparison, which
// returns an empty Value for an operator such as In.
Value integerOperation(Op op, qint64 a, qint64 b)
{
    if (op == Op::Divide) {
        if (b == 0)
            divisionByZero();
        return Value(double(a) / double(b));
    }
    if (isIntegerArithmetic(op))
        return Value(integerArithmetic(op, a, b));
    return comparison(op, a, b);
}

// div, mod and the bitwise and shift operators are rerun on l.toInt() and r.toInt() of the
// original operands, not on a and b, so the result is an integer. Add, Sub, Mul and "/" stay real.
Value realOperation(Op op, double a, double b, const Value &l, const Value &r)
{
    switch (op) {
    case Op::Add: return Value(a + b);
    case Op::Sub: return Value(a - b);
    case Op::Mul: return Value(a * b);
    case Op::Divide:
        if (b == 0.0)
            divisionByZero();
        return Value(a / b);
    case Op::IntDiv:
    case Op::Mod:
    case Op::And:
    case Op::Or:
    case Op::Xor:
    case Op::Shl:
    case Op::Shr:
        return integerOperation(op, l.toInt(), r.toInt());
    default: return comparison(op, a, b);
    }
}

Value textComparison(Op op, const QString &a, const QString &b)
{
    // QString::compare returns a negative, zero or positive number and is case-sensitive by
    // default. Comparing that number against 0 with the same operator gives the text ordering: 'a'
    // < 'b' becomes compare() < 0.
    return comparison(op, a.compare(b), 0);
}

bool isComparison(Op op)
{
    return op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Gt || op == Op::Le || op == Op::Ge;
}

Value joinTexts(const QString &a, const QString &b)
{
    // The joined length goes through checkedScriptLength before any string is built. Joins longer
    // than 4096 characters also charge steps in proportion to their size, so a 10000-character
    // result costs 10000 / 256 = 39 steps.
    const qint64 length = checkedScriptLength(qint64(a.size()) + b.size());
    if (length > 4096)
        chargeScriptSteps(length / 256);
    return Value(a + b);
}

// A string operand as a number, when it reads as one.
bool asNumber(const Value &v, Value &out)
{
    // Only String values are converted. The integer reading is tried first, so "12" becomes
    // Integer 12 while "1.5" falls through to a Double. On false, out keeps whatever it held
    // before.
    if (v.type() != ValueType::String)
        return false;
    qint64 i = 0;
    if (textToInt(v.rawString(), i)) {
        out = Value(i);
        return true;
    }
    double d = 0;
    if (textToDouble(v.rawString(), d)) {
        out = Value(d);
        return true;
    }
    return false;
}
} // namespace

bool isIntegerArithmetic(Op op)
{
    switch (op) {
    case Op::Add: case Op::Sub: case Op::Mul: case Op::IntDiv: case Op::Mod:
    case Op::And: case Op::Or: case Op::Xor: case Op::Shl: case Op::Shr:
        return true;
    default:
        return false;
    }
}

qint64 integerArithmetic(Op op, qint64 a, qint64 b)
{
    switch (op) {
    case Op::Add: return wrapAdd(a, b);
    case Op::Sub: return wrapSub(a, b);
    case Op::Mul: return wrapMul(a, b);
    case Op::IntDiv:
        if (b == 0)
            divisionByZero();
        // INT64_MIN / -1 overflows in C++, so dividing by -1 is done as a wrapping negation,
        // giving INT64_MIN for that case. Any value mod -1 is 0, and returning 0 directly avoids
        // the same trap.
        return b == -1 ? wrapSub(0, a) : a / b;
    case Op::Mod:
        if (b == 0)
            divisionByZero();
        return b == -1 ? 0 : a % b;
    case Op::And: return a & b;
    case Op::Or: return a | b;
    case Op::Xor: return a ^ b;
    // The shift count is masked to 0..63, so shifting by 64 acts as shifting by 0. The shift is
    // done on the unsigned value, so shr fills with zeros: -1 shr 60 gives 15.
    case Op::Shl: return qint64(quint64(a) << (b & 63));
    case Op::Shr: return qint64(quint64(a) >> (b & 63));
    default: return 0;
    }
}

bool valuesEqual(const Value &left, const Value &right)
{
    // Equality elsewhere follows exactly the rules of "=", including the Null rules and the
    // coercion of strings to numbers.
    return binaryOperation(Op::Eq, left, right).toBool();
}

Value binaryOperation(Op op, const Value &l, const Value &r)
{
    if (l.type() == ValueType::Integer && r.type() == ValueType::Integer)
        return integerOperation(op, l.rawInt(), r.rawInt());

    // Null rules: "=" is true only when both sides are Null, and "<>" is the opposite. Every
    // ordering comparison is false, and any other operator yields Null, so Null + 1 is Null.
    if (l.isNull() || r.isNull()) {
        if (op == Op::Eq)
            return Value(l.isNull() && r.isNull());
        if (op == Op::Ne)
            return Value(!(l.isNull() && r.isNull()));
        if (isComparison(op))
            return Value(false);
        return Value::null();
    }

    // Objects compare only by the identity of the wrapped QObject, and only against another object
    // or an unassigned value. A handle that is unassigned or missing counts as a null pointer. Any
    // other operator or pairing raises an error.
    if (l.isObject() || r.isObject()) {
        if (op == Op::Eq || op == Op::Ne) {
            const QObject *a = l.isObject() && l.handle() ? l.handle()->object.data() : nullptr;
            const QObject *b = r.isObject() && r.handle() ? r.handle()->object.data() : nullptr;
            if ((l.isObject() || l.isUnassigned()) && (r.isObject() || r.isUnassigned()))
                return Value(op == Op::Eq ? a == b : a != b);
        }
        invalidOperands(l, r);
    }
    if (l.isArray() || r.isArray())
        invalidOperands(l, r);

    // When either side is Boolean, and/or/xor reduce both sides with toBool() and give a Boolean
    // result instead of doing bitwise integer work.
    if ((l.type() == ValueType::Boolean || r.type() == ValueType::Boolean)
        && (op == Op::And || op == Op::Or || op == Op::Xor)) {
        const bool a = l.toBool();
        const bool b = r.toBool();
        return Value(op == Op::And ? (a && b) : op == Op::Or ? (a || b) : (a != b));
    }

    Kind kl = numericKind(l);
    Kind kr = numericKind(r);
    if (kl == Kind::Text || kr == Kind::Text) {
        const bool bothText = kl == Kind::Text && kr == Kind::Text;
        // An unassigned value beside text is treated as text. When both sides are text in this
        // sense, "+" joins and comparisons are textual, so '10' < '9' is true. Other operators on
        // two strings fall through to the numeric conversion below, so '6' * '7' gives 42.
        const bool textWithEmpty = (kl == Kind::Text && r.isUnassigned()) || (kr == Kind::Text && l.isUnassigned());
        if (bothText || textWithEmpty) {
            if (op == Op::Add)
                return joinTexts(l.toString(), r.toString());
            if (isComparison(op))
                return textComparison(op, l.toString(), r.toString());
        }
        // A string beside a number counts as the number it spells, as variants do.
        Value ln = l, rn = r;
        const bool lok = kl != Kind::Text || asNumber(l, ln);
        const bool rok = kr != Kind::Text || asNumber(r, rn);
        // If a string does not read as a number, "+" and the comparisons fall back to their text
        // forms. Every other operator raises an error.
        if (!lok || !rok) {
            if (op == Op::Add)
                return joinTexts(l.toString(), r.toString());
            if (isComparison(op))
                return textComparison(op, l.toString(), r.toString());
            invalidOperands(l, r);
        }
        // Neither converted operand is text any more, so the recursive call cannot return to this
        // branch.
        return binaryOperation(op, ln, rn);
    }
    // Int with Int also covers the mixes of Boolean and Unassigned. Any Double operand sends the
    // operation down the real path.
    if (kl == Kind::Int && kr == Kind::Int)
        return integerOperation(op, l.toInt(), r.toInt());
    return realOperation(op, l.toDouble(), r.toDouble(), l, r);
}

} // namespace parvela::script
