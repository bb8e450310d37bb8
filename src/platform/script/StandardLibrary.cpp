/*
 * Builds the shared script unit of built-in routines: conversions and Format, string handling,
 * maths, and dates and times, plus the object and data-set classes registered elsewhere. Each
 * routine is added with its name, its least and greatest argument count, and a lambda over the
 * argument list. Routines that assign back to their arguments, such as Delete, Inc and DecodeDate,
 * pass a bit mask with one bit per argument they write (bit 0 is the first argument).
 * `standardUnit` runs the register functions once and hands every caller the same unit.
 * ShowMessage goes through a replaceable hook so a host can show the text its own way.
 */
#include "platform/script/StandardLibrary.h"

#include "platform/script/DelphiFormat.h"
#include "platform/script/Interpreter.h"
#include "platform/script/ScriptDates.h"
#include "platform/script/ScriptError.h"

#include <QApplication>
#include <QMessageBox>
#include <cmath>

namespace parvela::script {

namespace {

// Marked noreturn so the routine lambdas that call it need no return value on the failing path.
[[noreturn]] void conversionError(const char *message, const QString &text)
{
    throw ScriptError(scriptMessage(message).arg(text));
}

} // namespace

parvela::system::ProcessHook<std::function<void(const QString &)>> &showMessageHook()
{
    // The default shows a message box only when the running application is a widget application;
    // in a console or core application the text is dropped.
    static parvela::system::ProcessHook<std::function<void(const QString &)>> hook([](const QString &text) {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QMessageBox::information(nullptr, QCoreApplication::applicationName(), text);
    });
    return hook;
}

void registerConversionRoutines(ScriptUnit &u)
{
    u.addRoutine(QStringLiteral("True"), 0, 0, [](Args &) { return Value(true); });
    u.addRoutine(QStringLiteral("False"), 0, 0, [](Args &) { return Value(false); });
    u.addRoutine(QStringLiteral("Null"), 0, 0, [](Args &) { return Value::null(); });
    u.addRoutine(QStringLiteral("Unassigned"), 0, 0, [](Args &) { return Value(); });
    // The argument is converted with toInt first, so a float or numeric string is formatted as the
    // integer the script value converts to.
    u.addRoutine(QStringLiteral("IntToStr"), 1, 1, [](Args &a) { return Value(QString::number(a[0].toInt())); });
    u.addRoutine(QStringLiteral("StrToInt"), 1, 1, [](Args &a) {
        qint64 v = 0;
        if (!textToInt(a[0].toString(), v))
            conversionError("'%1' no es un número entero válido", a[0].toString());
        return Value(v);
    });
    u.addRoutine(QStringLiteral("StrToIntDef"), 2, 2, [](Args &a) {
        qint64 v = 0;
        // Any text that fails to parse, including empty text, gives the second argument converted
        // to an integer.
        return textToInt(a[0].toString(), v) ? Value(v) : Value(a[1].toInt());
    });
    u.addRoutine(QStringLiteral("IntToHex"), 2, 2, [](Args &a) {
        // The value goes through quint64, so negative numbers print as their two's-complement hex;
        // the digit count is clamped to 0..16. For example, IntToHex(255, 4) gives "00FF", and a
        // width smaller than the digits does not cut them.
        return Value(QString::number(quint64(a[0].toInt()), 16).toUpper().rightJustified(int(std::clamp<qint64>(a[1].toInt(), 0, 16)), QLatin1Char('0')));
    });
    u.addRoutine(QStringLiteral("FloatToStr"), 1, 1, [](Args &a) { return Value(floatToText(a[0].toDouble())); });
    u.addRoutine(QStringLiteral("StrToFloat"), 1, 1, [](Args &a) {
        double v = 0;
        if (!textToDouble(a[0].toString(), v))
            conversionError("'%1' no es un número válido", a[0].toString());
        return Value(v);
    });
    u.addRoutine(QStringLiteral("StrToFloatDef"), 2, 2, [](Args &a) {
        double v = 0;
        return textToDouble(a[0].toString(), v) ? Value(v) : Value(a[1].toDouble());
    });
    // Without a true second argument the result is "-1" or "0"; with it, the result is "True" or
    // "False".
    u.addRoutine(QStringLiteral("BoolToStr"), 1, 2, [](Args &a) {
        const bool b = a[0].toBool();
        if (a.size() > 1 && a[1].toBool())
            return Value(b ? QStringLiteral("True") : QStringLiteral("False"));
        return Value(b ? QStringLiteral("-1") : QStringLiteral("0"));
    });
    u.addRoutine(QStringLiteral("VarToStr"), 1, 1, [](Args &a) { return Value(a[0].toString()); });
    u.addRoutine(QStringLiteral("VarIsNull"), 1, 1, [](Args &a) { return Value(a[0].isNull()); });
    u.addRoutine(QStringLiteral("VarIsEmpty"), 1, 1, [](Args &a) { return Value(a[0].isUnassigned()); });
    u.addRoutine(QStringLiteral("Format"), 2, 2, [](Args &a) {
        // The second argument must be a bracketed array value; any other kind of value is a script
        // error rather than a one-item list.
        if (!a[1].isArray())
            throw ScriptError(scriptMessage("Se esperaba una lista de argumentos entre corchetes"));
        return Value(formatText(a[0].toString(), a[1].arrayData()->items));
    });
    u.addRoutine(QStringLiteral("FormatFloat"), 2, 2, [](Args &a) { return Value(formatFloat(a[0].toString(), a[1].toDouble())); });
    u.addRoutine(QStringLiteral("IIF"), 3, 3, [](Args &a) { return a[0].toBool() ? a[1] : a[2]; });
    u.addRoutine(QStringLiteral("ExceptionMessage"), 0, 0, [](Args &) { return Value(Interpreter::currentExceptionMessage()); });
    u.addRoutine(QStringLiteral("Assigned"), 1, 1, [](Args &a) {
        const Value &v = a[0];
        // True only for an object value whose handle exists and whose object has not been
        // destroyed.
        return Value(v.isObject() && v.handle() && !v.handle()->object.isNull());
    });
    u.addRoutine(QStringLiteral("ShowMessage"), 1, 1, [](Args &a) {
        showMessageHook()(a[0].toString());
        return Value();
    }, 0, false);
}

void registerTextRoutines(ScriptUnit &u)
{
    u.addRoutine(QStringLiteral("Length"), 1, 1, [](Args &a) {
        // Arrays give their item count; any other value is converted to text and gives its
        // character count.
        if (a[0].isArray())
            return Value(qint64(a[0].arrayData()->items.size()));
        return Value(qint64(a[0].toString().size()));
    });
    u.addRoutine(QStringLiteral("Copy"), 3, 3, [](Args &a) {
        const QString s = a[0].toString();
        // Positions are 1-based and a start below 1 counts as 1. For Copy('abcdef', 2, 3), mid(1,
        // 3) gives "bcd", and a start past the end or a count of zero or less gives an empty
        // string.
        const qint64 from = std::max<qint64>(a[1].toInt(), 1);
        const qint64 count = a[2].toInt();
        if (from > s.size() || count <= 0)
            return Value(QString());
        return Value(s.mid(int(from - 1), int(std::min<qint64>(count, s.size()))));
    });
    // indexOf gives -1 when the substring is absent, so the 1-based result is 0 for not found.
    // Note the argument order: a[0] is searched for in a[1].
    u.addRoutine(QStringLiteral("Pos"), 2, 2, [](Args &a) { return Value(qint64(a[1].toString().indexOf(a[0].toString()) + 1)); });
    u.addRoutine(QStringLiteral("Delete"), 3, 3, [](Args &a) {
        QString s = a[0].toString();
        const qint64 from = a[1].toInt();
        const qint64 count = a[2].toInt();
        // Nothing is removed unless the start lies within the string and the count is positive;
        // mid and remove stop at the end of the string.
        if (from >= 1 && from <= s.size() && count > 0)
            s.remove(int(from - 1), int(std::min<qint64>(count, s.size())));
        // The shortened text is written back into the first argument, which the mask 1u marks as
        // written.
        a[0] = Value(s);
        return Value();
    }, 1u, false);
    u.addRoutine(QStringLiteral("Insert"), 3, 3, [](Args &a) {
        QString s = a[1].toString();
        // The combined length is checked against the script length limit before the insert builds
        // the longer string.
        checkedScriptLength(qint64(s.size()) + a[0].toString().size());
        // The 1-based position is clamped to 1..length+1, so Insert('x', 'ab', 99) appends and
        // gives "abx", and a position of 0 or less prepends.
        const qint64 at = std::clamp<qint64>(a[2].toInt(), 1, s.size() + 1);
        s.insert(int(at - 1), a[0].toString());
        a[1] = Value(s);
        return Value();
    }, 2u, false);
    u.addRoutine(QStringLiteral("UpperCase"), 1, 1, [](Args &a) { return Value(a[0].toString().toUpper()); });
    u.addRoutine(QStringLiteral("LowerCase"), 1, 1, [](Args &a) { return Value(a[0].toString().toLower()); });
    u.addRoutine(QStringLiteral("AnsiUpperCase"), 1, 1, [](Args &a) { return Value(a[0].toString().toUpper()); });
    u.addRoutine(QStringLiteral("AnsiLowerCase"), 1, 1, [](Args &a) { return Value(a[0].toString().toLower()); });
    u.addRoutine(QStringLiteral("Trim"), 1, 1, [](Args &a) { return Value(a[0].toString().trimmed()); });
    u.addRoutine(QStringLiteral("TrimLeft"), 1, 1, [](Args &a) {
        const QString s = a[0].toString();
        int i = 0;
        // Every character at or below a space is dropped, control characters included, not only
        // blanks.
        while (i < s.size() && s.at(i) <= QLatin1Char(' '))
            ++i;
        return Value(s.mid(i));
    });
    u.addRoutine(QStringLiteral("TrimRight"), 1, 1, [](Args &a) {
        QString s = a[0].toString();
        while (!s.isEmpty() && s.back() <= QLatin1Char(' '))
            s.chop(1);
        return Value(s);
    });
    u.addRoutine(QStringLiteral("CompareText"), 2, 2, [](Args &a) { return Value(qint64(a[0].toString().compare(a[1].toString(), Qt::CaseInsensitive))); });
    u.addRoutine(QStringLiteral("CompareStr"), 2, 2, [](Args &a) { return Value(qint64(a[0].toString().compare(a[1].toString()))); });
    u.addRoutine(QStringLiteral("SameText"), 2, 2, [](Args &a) { return Value(a[0].toString().compare(a[1].toString(), Qt::CaseInsensitive) == 0); });
    u.addRoutine(QStringLiteral("QuotedStr"), 1, 1, [](Args &a) {
        QString s = a[0].toString();
        // Twice the length plus the two outer quotes is the most the result can need, when every
        // character is a quote; it is checked before the replace. For example, "it's" becomes
        // "'it''s'".
        checkedScriptLength(2 * qint64(s.size()) + 2);
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return Value(QLatin1Char('\'') + s + QLatin1Char('\''));
    });
    // Only the low 16 bits of the number are kept, so Chr(65601) gives the same character as
    // Chr(65).
    u.addRoutine(QStringLiteral("Chr"), 1, 1, [](Args &a) { return Value(QString(QChar(char16_t(a[0].toInt() & 0xFFFF)))); });
    u.addRoutine(QStringLiteral("Ord"), 1, 1, [](Args &a) {
        // Booleans give 1 or 0, strings give the code of their first character (0 when empty), and
        // any other value gives its integer conversion.
        if (a[0].type() == ValueType::Boolean)
            return Value(qint64(a[0].rawInt() ? 1 : 0));
        if (a[0].isString())
            return Value(qint64(a[0].rawString().isEmpty() ? 0 : a[0].rawString().at(0).unicode()));
        return Value(a[0].toInt());
    });
    u.addRoutine(QStringLiteral("StringOfChar"), 2, 2, [](Args &a) {
        const QString c = a[0].toString();
        // The length is checked against the script limit and one step is charged per 256
        // characters, so large fills count against the script's step budget. An empty character
        // argument fills with null characters.
        const qint64 n = checkedScriptLength(a[1].toInt());
        chargeScriptSteps(n / 256);
        return Value(QString(int(n), c.isEmpty() ? QChar() : c.at(0)));
    });
    u.addRoutine(QStringLiteral("SetLength"), 2, 2, [](Args &a) {
        const qint64 n = checkedScriptLength(a[1].toInt());
        chargeScriptSteps(n / 16);
        if (a[0].isArray()) {
            // The array data is copied before resizing, so other values that share the old data
            // keep their length.
            auto copy = std::make_shared<ArrayData>(*a[0].arrayData());
            copy->items.resize(size_t(n));
            a[0] = Value::array(std::move(copy));
        } else if (a[0].isUnassigned()) {
            auto data = std::make_shared<ArrayData>();
            data->items.resize(size_t(n));
            a[0] = Value::array(std::move(data));
        } else {
            QString s = a[0].toString();
            // A longer string is padded with spaces, and a shorter length cuts it.
            s.resize(int(n), QLatin1Char(' '));
            a[0] = Value(s);
        }
        return Value();
    }, 1u, false);
    // Strings always start at 1; arrays report their own lower bound.
    u.addRoutine(QStringLiteral("Low"), 1, 1, [](Args &a) { return Value(a[0].isArray() ? a[0].arrayData()->low : qint64(1)); });
    u.addRoutine(QStringLiteral("High"), 1, 1, [](Args &a) {
        if (a[0].isArray())
            return Value(a[0].arrayData()->low + qint64(a[0].arrayData()->items.size()) - 1);
        return Value(qint64(a[0].toString().size()));
    });
}

void registerMathRoutines(ScriptUnit &u)
{
    auto step = [](Args &a, qint64 sign) {
        const qint64 by = a.size() > 1 ? a[1].toInt() : 1;
        // The step is multiplied as unsigned so that a large or negative step wraps instead of
        // overflowing a signed multiply; Dec(x, 3) adds the product of 3 and -1, which is -3. The
        // sum goes through the script's Add, so floats and integers keep their own rules.
        a[0] = binaryOperation(Op::Add, a[0], Value(qint64(quint64(by) * quint64(sign))));
        return Value();
    };
    u.addRoutine(QStringLiteral("Inc"), 1, 2, [step](Args &a) { return step(a, 1); }, 1u, false);
    u.addRoutine(QStringLiteral("Dec"), 1, 2, [step](Args &a) { return step(a, -1); }, 1u, false);
    u.addRoutine(QStringLiteral("Abs"), 1, 1, [](Args &a) {
        if (a[0].type() == ValueType::Integer)
            return Value(a[0].rawInt() < 0 ? qint64(0 - quint64(a[0].rawInt())) : a[0].rawInt());
        return Value(std::fabs(a[0].toDouble()));
    });
    auto toInteger = [](double d) {
        // NaN, infinities and magnitudes of 9.2e18 or more are refused, keeping the cast within
        // qint64, whose limit is about 9.22e18.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throw ScriptError(scriptMessage("Operación de coma flotante no válida"));
        return qint64(d);
    };
    // Round rounds halves to even, as the language's Round does.
    u.addRoutine(QStringLiteral("Round"), 1, 1, [toInteger](Args &a) { return Value(toInteger(std::nearbyint(a[0].toDouble()))); });
    u.addRoutine(QStringLiteral("Trunc"), 1, 1, [toInteger](Args &a) { return Value(toInteger(std::trunc(a[0].toDouble()))); });
    // Unlike Trunc, Int keeps a float result, so it has no range check.
    u.addRoutine(QStringLiteral("Int"), 1, 1, [](Args &a) { return Value(std::trunc(a[0].toDouble())); });
    u.addRoutine(QStringLiteral("Frac"), 1, 1, [](Args &a) {
        const double d = a[0].toDouble();
        return Value(d - std::trunc(d));
    });
    u.addRoutine(QStringLiteral("Sqrt"), 1, 1, [](Args &a) { return Value(std::sqrt(a[0].toDouble())); });
    // Squaring goes through the script's Mul, so an integer argument stays an integer.
    u.addRoutine(QStringLiteral("Sqr"), 1, 1, [](Args &a) { return binaryOperation(Op::Mul, a[0], a[0]); });
    u.addRoutine(QStringLiteral("Power"), 2, 2, [](Args &a) { return Value(std::pow(a[0].toDouble(), a[1].toDouble())); });
    u.addRoutine(QStringLiteral("Exp"), 1, 1, [](Args &a) { return Value(std::exp(a[0].toDouble())); });
    u.addRoutine(QStringLiteral("Ln"), 1, 1, [](Args &a) { return Value(std::log(a[0].toDouble())); });
    u.addRoutine(QStringLiteral("Pi"), 0, 0, [](Args &) { return Value(M_PI); });
    u.addRoutine(QStringLiteral("Odd"), 1, 1, [](Args &a) { return Value((a[0].toInt() & 1) != 0); });
    // When the two values compare equal, Min and Max both return the second argument.
    u.addRoutine(QStringLiteral("Min"), 2, 2, [](Args &a) { return binaryOperation(Op::Lt, a[0], a[1]).toBool() ? a[0] : a[1]; });
    u.addRoutine(QStringLiteral("Max"), 2, 2, [](Args &a) { return binaryOperation(Op::Gt, a[0], a[1]).toBool() ? a[0] : a[1]; });
}

void registerDateRoutines(ScriptUnit &u)
{
    // Date values are counted in days, with the time of day as the fraction.
    u.addRoutine(QStringLiteral("Now"), 0, 0, [](Args &) { return Value(dateTimeToDays(QDateTime::currentDateTime())); });
    u.addRoutine(QStringLiteral("Date"), 0, 0, [](Args &) { return Value(dateToDays(QDate::currentDate())); });
    // The time is a fraction of a day: 12:00 is 43200000 / 86400000 = 0.5.
    u.addRoutine(QStringLiteral("Time"), 0, 0, [](Args &) { return Value(QTime::currentTime().msecsSinceStartOfDay() / 86400000.0); });
    u.addRoutine(QStringLiteral("EncodeDate"), 3, 3, [](Args &a) {
        // Each part is clamped to one step outside its valid range, so an out-of-range number
        // still gives an invalid date instead of overflowing int. QDate accepts year -1, so years
        // below 1 are refused separately.
        const QDate date(int(std::clamp<qint64>(a[0].toInt(), -1, 9999)), int(std::clamp<qint64>(a[1].toInt(), 0, 13)), int(std::clamp<qint64>(a[2].toInt(), 0, 32)));
        if (!date.isValid() || date.year() < 1)
            throw ScriptError(scriptMessage("Fecha no válida"));
        return Value(dateToDays(date));
    });
    u.addRoutine(QStringLiteral("EncodeTime"), 4, 4, [](Args &a) {
        // The clamps keep out-of-range numbers invalid rather than wrapping them: 24 hours, 60
        // minutes or 1000 milliseconds all fail isValid.
        const QTime time(int(std::clamp<qint64>(a[0].toInt(), -1, 24)), int(std::clamp<qint64>(a[1].toInt(), -1, 60)), int(std::clamp<qint64>(a[2].toInt(), -1, 60)), int(std::clamp<qint64>(a[3].toInt(), -1, 1000)));
        if (!time.isValid())
            throw ScriptError(scriptMessage("Hora no válida"));
        return Value(time.msecsSinceStartOfDay() / 86400000.0);
    });
    u.addRoutine(QStringLiteral("DecodeDate"), 4, 4, [](Args &a) {
        const QDate date = daysToDate(a[0].toDouble());
        if (!date.isValid())
            throw ScriptError(scriptMessage("Fecha no válida"));
        a[1] = Value(qint64(date.year()));
        a[2] = Value(qint64(date.month()));
        a[3] = Value(qint64(date.day()));
        // Bits 1 to 3 mark the year, month and day arguments as written back.
        return Value();
    }, 0b1110u, false);
    u.addRoutine(QStringLiteral("DecodeTime"), 5, 5, [](Args &a) {
        const QDateTime when = daysToDateTime(a[0].toDouble());
        if (!when.isValid())
            throw ScriptError(scriptMessage("Fecha no válida"));
        const QTime t = when.time();
        a[1] = Value(qint64(t.hour()));
        a[2] = Value(qint64(t.minute()));
        a[3] = Value(qint64(t.second()));
        a[4] = Value(qint64(t.msec()));
        return Value();
    }, 0b11110u, false);
    u.addRoutine(QStringLiteral("DayOfWeek"), 1, 1, [](Args &a) {
        const QDate date = daysToDate(a[0].toDouble());
        if (!date.isValid())
            throw ScriptError(scriptMessage("Fecha no válida"));
        // Qt numbers Monday 1 to Sunday 7, so % 7 + 1 maps Sunday 7 to 1 and Monday 1 to 2.
        return Value(qint64(date.dayOfWeek() % 7 + 1));  // 1 = Sunday
    });
    u.addRoutine(QStringLiteral("FormatDateTime"), 2, 2, [](Args &a) { return Value(formatDateTime(a[0].toString(), a[1].toDouble())); });
    u.addRoutine(QStringLiteral("DateToStr"), 1, 1, [](Args &a) { return Value(formatDateTime(conversionSettings().shortDateFormat, a[0].toDouble())); });
    u.addRoutine(QStringLiteral("TimeToStr"), 1, 1, [](Args &a) { return Value(formatDateTime(conversionSettings().longTimeFormat, a[0].toDouble())); });
    u.addRoutine(QStringLiteral("DateTimeToStr"), 1, 1, [](Args &a) { return Value(formatDateTime(QStringLiteral("c"), a[0].toDouble())); });
    auto parseDate = [](Args &a) {
        double days = 0;
        if (!textToDateTime(a[0].toString(), days))
            conversionError("'%1' no es una fecha válida", a[0].toString());
        return Value(days);
    };
    u.addRoutine(QStringLiteral("StrToDate"), 1, 1, parseDate);
    // Both names use the same parser, so StrToDate also accepts text that includes a time.
    u.addRoutine(QStringLiteral("StrToDateTime"), 1, 1, parseDate);
}

const ScriptUnit &standardUnit()
{
    // Built once on first call under C++ static initialization and never freed, so the returned
    // reference stays valid for the rest of the process.
    static const ScriptUnit *unit = [] {
        auto *u = new ScriptUnit();
        registerConversionRoutines(*u);
        registerTextRoutines(*u);
        registerMathRoutines(*u);
        registerDateRoutines(*u);
        registerObjectClasses(*u);
        registerDataSetClasses(*u);
        return u;
    }();
    return *unit;
}

} // namespace parvela::script
