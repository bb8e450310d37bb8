/*
 * Implements Access-style scalar functions as SQLite callbacks and registers them on a connection.
 * Values cross into Qt as UTF-16 strings through valueText and resultText; truthy gives IIF its
 * Access notion of true, and the STR and FORMAT helpers rebuild VBA text rules. LIKE is the costly
 * one: likeFunction folds the pattern once per statement into a FoldedPattern kept as SQLite aux
 * data, and matchPattern then runs either on raw ASCII bytes or on case-folded UTF-16. When SQLite
 * drops the aux data, both sides are folded again on each row through accessLike.
 */
#include "platform/db/SqliteFunctions.h"

#include "platform/db/SqlDates.h"

#include <sqlite3.h>

#include <QString>
#include <cmath>

namespace parvela::db {

namespace {

bool matchFolded(const QString &pattern, const QString &text, QChar escape);

QString valueText(sqlite3_value *value)
{
    // The byte count is read after the UTF-16 conversion so that it measures the converted text. A
    // NULL value gives a null QString.
    const void *data = sqlite3_value_text16(value);
    const int bytes = sqlite3_value_bytes16(value);
    if (!data)
        return {};
    return QString(reinterpret_cast<const QChar *>(data), bytes / int(sizeof(QChar)));
}

void resultText(sqlite3_context *context, const QString &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the characters, since the QString dies when this returns.
    sqlite3_result_text16(context, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

// Access truth: NULL is false, and a number is true when nonzero. Text (and a blob) is true when
// it is "true" in any case or parses as a nonzero number, so " 0.0 " and "yes" are false.
bool truthy(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(value) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(value) != 0.0;
    default: {
        const QString text = valueText(value).trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double n = text.toDouble(&ok);
        return ok && n != 0.0;
    }
    }
}

void lenFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Counts UTF-16 units, so a character outside the BMP counts as 2. A number is measured as
    // SQLite's text for it, so 12.5 gives 4.
    sqlite3_result_int64(context, valueText(argv[0]).size());
}

void iifFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // Both branches are already evaluated by SQLite; only the chosen value is copied into the
    // result.
    sqlite3_result_value(context, truthy(argv[0]) ? argv[1] : argv[2]);
}

// VBA's Str: a leading space stands for the sign of a non-negative number, and a number between
// -1 and 1 loses its leading zero (" .5").
QString basicStr(double number)
{
    // Example: 0.5 gives "0.5", loses its "0" to become ".5", then gains the sign space: " .5".
    // And -0.25 gives "-.25".
    QString digits = QString::number(std::fabs(number), 'g', 15);
    if (digits.startsWith(QLatin1String("0.")))
        digits.remove(0, 1);
    return (number < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

void strFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER: {
        const qint64 n = sqlite3_value_int64(argv[0]);
        // A negative number already carries its "-", so only a non-negative one gets the space: 7
        // gives " 7".
        resultText(context, (n < 0 ? QString() : QStringLiteral(" ")) + QString::number(n));
        return;
    }
    case SQLITE_FLOAT:
        resultText(context, basicStr(sqlite3_value_double(argv[0])));
        return;
    default: {
        bool ok = false;
        // Text that reads as a number is treated like a float; any other text raises "Type
        // mismatch".
        const double n = valueText(argv[0]).trimmed().toDouble(&ok);
        if (ok)
            resultText(context, basicStr(n));
        else
            sqlite3_result_error(context, "Type mismatch", -1);
        return;
    }
    }
}

// The date part of VBA's Format: d dd m mm yy yyyy h hh n nn s ss, case-insensitive; other
// characters are copied. A value that is no date is returned as text.
QString formatDate(const QDateTime &dt, const QString &format)
{
    QString out;
    for (int i = 0; i < format.size();) {
        // Letters are folded, so "MM" and "mm" both mean month; minutes use 'n'. A whole run of
        // one letter is taken together.
        const QChar c = format[i].toLower();
        int run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c)
            ++run;
        auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
        switch (c.unicode()) {
        case 'd': out += run >= 2 ? two(dt.date().day()) : QString::number(dt.date().day()); break;
        case 'm': out += run >= 2 ? two(dt.date().month()) : QString::number(dt.date().month()); break;
        // One or two 'y' give a two-digit year, three or more the full year. For the other letters
        // any run of two or more gives two digits, so "ddd" still gives the zero-padded day.
        case 'y': out += run >= 3 ? QString::number(dt.date().year()) : two(dt.date().year() % 100); break;
        case 'h': out += run >= 2 ? two(dt.time().hour()) : QString::number(dt.time().hour()); break;
        case 'n': out += run >= 2 ? two(dt.time().minute()) : QString::number(dt.time().minute()); break;
        case 's': out += run >= 2 ? two(dt.time().second()) : QString::number(dt.time().second()); break;
        default: out += format.mid(i, run); break;
        }
        i += run;
    }
    return out;
}

void formatFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = valueText(argv[0]);
    const QString format = argc > 1 ? valueText(argv[1]) : QString();
    const QDateTime dt = parseDateValue(text);
    // Only TEXT values are formatted. A number, an empty format or text that parseDateValue cannot
    // read comes back as its text unchanged.
    if (dt.isValid() && !format.isEmpty() && sqlite3_value_type(argv[0]) == SQLITE_TEXT)
        resultText(context, formatDate(dt, format));
    else
        resultText(context, text);
}

// Matches a folded pattern against a text whose characters fold as they are read; '%'
// backtracks to the last star only, so the cost stays linear for the usual patterns.
template <typename Char, typename Fold>
bool matchPattern(const Char *pattern, qsizetype patternSize, const Char *text, qsizetype textSize, Char escape,
                  bool hasEscape, Fold fold)
{
    qsizetype p = 0, t = 0, starP = -1, starT = -1;
    while (t < textSize) {
        if (p < patternSize) {
            const Char pc = pattern[p];
            const Char tc = fold(text[t]);
            // An escape before another pattern character matches that character literally. A
            // trailing escape has nothing after it and is compared as an ordinary character.
            if (hasEscape && pc == escape && p + 1 < patternSize) {
                if (pattern[p + 1] == tc) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == Char('%')) {
                // The star first matches nothing; its positions are kept for backtracking.
                starP = p++;
                starT = t;
                continue;
            } else if (pc == Char('_') || pc == tc) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        // On a mismatch, the last star absorbs one more text character and matching resumes after
        // it. Example: "a%c" on "abc" fails 'c' against 'b', retries from t=2 and matches.
        p = starP + 1;
        t = ++starT;
    }
    // Stars left at the end of the pattern match the empty rest.
    while (p < patternSize && pattern[p] == Char('%'))
        ++p;
    return p == patternSize;
}

bool isAscii(const char *bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// The pattern of one statement, folded once: as UTF-16 for any text, and as bytes when it is
// ASCII, so an ASCII text is matched where it lies, without a copy.
struct FoldedPattern {
    QString folded;
    QByteArray asciiLowered;
    bool ascii = false;
};

FoldedPattern *foldedPattern(sqlite3_context *context, sqlite3_value *value)
{
    // Slot 0 ties the kept pattern to argument 0, the LIKE pattern, while SQLite holds that value
    // constant across rows.
    if (auto *kept = static_cast<FoldedPattern *>(sqlite3_get_auxdata(context, 0)))
        return kept;
    auto *pattern = new FoldedPattern;
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    pattern->ascii = isAscii(bytes, size);
    if (pattern->ascii) {
        pattern->asciiLowered = QByteArray(bytes, size);
        for (char &c : pattern->asciiLowered)
            c = asciiLower(c);
    }
    // The UTF-16 form is built even for an ASCII pattern, because a later text may not be ASCII.
    pattern->folded = QString::fromUtf8(bytes, size).toCaseFolded();
    sqlite3_set_auxdata(context, 0, pattern, [](void *p) { delete static_cast<FoldedPattern *>(p); });
    // SQLite may drop the aux data at once; it is then asked again for the next row.
    if (sqlite3_get_auxdata(context, 0) == pattern)
        return pattern;
    return nullptr;
}

bool likeMatches(const FoldedPattern &pattern, const char *text, qsizetype size, QChar escape)
{
    // The byte path needs pattern, text and escape all ASCII; a null escape is code 0 and passes
    // with hasEscape false. For ASCII, lowering A–Z folds the same way toCaseFolded does.
    if (pattern.ascii && isAscii(text, size) && escape.unicode() < 0x80) {
        return matchPattern(pattern.asciiLowered.constData(), pattern.asciiLowered.size(), text, size,
                            char(escape.unicode()), !escape.isNull(), asciiLower);
    }
    const QString folded = QString::fromUtf8(text, size).toCaseFolded();
    return matchFolded(pattern.folded, folded, escape);
}

void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    QChar escape;
    if (argc == 3) {
        // The escape must be exactly one UTF-16 unit, so "", "ab" and a character outside the BMP
        // are all refused.
        const QString e = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[2])),
                                            sqlite3_value_bytes(argv[2]));
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    // like(pattern, text): the pattern is folded once per statement and kept as aux data.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    const int size = sqlite3_value_bytes(argv[1]);
    if (const FoldedPattern *pattern = foldedPattern(context, argv[0])) {
        sqlite3_result_int(context, likeMatches(*pattern, text, size, escape));
        return;
    }
    // Without kept aux data, both sides are folded again for this row.
    const QString patternText = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                                  sqlite3_value_bytes(argv[0]));
    sqlite3_result_int(context, accessLike(patternText, QString::fromUtf8(text, size), escape));
}

bool matchFolded(const QString &pattern, const QString &text, QChar escape)
{
    return matchPattern(pattern.constData(), pattern.size(), text.constData(), text.size(), escape, !escape.isNull(),
                        [](QChar c) { return c; });
}

} // namespace

bool accessLike(const QString &pattern, const QString &text, QChar escape)
{
    return matchFolded(pattern.toCaseFolded(), text.toCaseFolded(), escape);
}

bool registerAccessFunctions(sqlite3 *handle)
{
    // The text-reading functions take UTF-16; IIF and LIKE take UTF-8, and LIKE reads the bytes
    // directly. Deterministic marks the same arguments as giving the same result.
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    const int anyUtf8 = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Entry {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
        int encoding;
    };
    // FORMAT is registered for one and two arguments and LIKE for two and three; each callback
    // checks argc to tell them apart.
    const Entry entries[] = {
        {"LEN", 1, lenFunction, flags},
        {"IIF", 3, iifFunction, anyUtf8},
        {"STR", 1, strFunction, flags},
        {"FORMAT", 1, formatFunction, flags},
        {"FORMAT", 2, formatFunction, flags},
        {"LIKE", 2, likeFunction, anyUtf8},
        {"LIKE", 3, likeFunction, anyUtf8},
    };
    // Stops at the first refusal; functions registered before it stay registered.
    for (const Entry &e : entries) {
        if (sqlite3_create_function_v2(handle, e.name, e.args, e.encoding, nullptr, e.fn, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace parvela::db
