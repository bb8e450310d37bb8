#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Just enough of the PDF object syntax to read a file's cross-reference data and to rewrite the few
// dictionaries an incremental update touches. Values are kept as their source text.
namespace parvela::pdf {

struct ObjectRef {
    int number = 0;
    int generation = 0;
    QByteArray text() const;   // "12 0 R"
};

struct DictEntry {
    QByteArray key;     // without the leading "/"
    QByteArray value;   // the value's text as written
};
using Dictionary = QList<DictEntry>;

// Where needle first occurs in text from `from` on, or -1. Searches stay inside the text's bytes, also
// for a text over a mapped file (which has no terminating zero).
qsizetype findForward(const QByteArray &text, const char *needle, qsizetype from);
// Where needle last occurs in text, or -1.
qsizetype findBackward(const QByteArray &text, const char *needle);

// The index after white space and comments from i.
qsizetype skipSpace(const QByteArray &text, qsizetype i);
// The index just after the value that starts at i (a reference "n g R" is one value), or -1 when
// the text there is no complete value.
qsizetype valueEnd(const QByteArray &text, qsizetype i);

// The dictionary written at the start of text ("<< ... >>"), or nothing when it is not one.
std::optional<Dictionary> parseDictionary(const QByteArray &text);
QByteArray writeDictionary(const Dictionary &dictionary);
// The value of a key, or an empty text when the dictionary has none.
QByteArray dictValue(const Dictionary &dictionary, const QByteArray &key);
void setDictValue(Dictionary &dictionary, const QByteArray &key, const QByteArray &value);

std::optional<ObjectRef> parseRef(const QByteArray &value);
std::optional<qint64> parseInteger(const QByteArray &value);
// The elements of an array "[ ... ]", each as its text; nothing when the value is no array.
std::optional<QList<QByteArray>> parseArray(const QByteArray &value);
// The array with one more element at its end.
QByteArray appendToArray(const QByteArray &array, const QByteArray &element);

// A text string: literal "( ... )" when it is printable ASCII, else UTF-16BE with its byte order mark.
QByteArray textString(const QString &text);

} // namespace parvela::pdf
