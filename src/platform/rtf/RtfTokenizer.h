#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace parvela::rtf {

// One piece of an RTF stream.
struct RtfToken {
    enum Kind {
        End,          // no more input
        GroupOpen,    // {
        GroupClose,   // }
        ControlWord,  // \name or \nameN; word holds the name
        ControlSymbol,// \ followed by one character that is not a letter; symbol holds it
        HexByte,      // \'hh; value holds the byte
        Text,         // a run of plain bytes (no braces, backslashes or line breaks)
        Binary,       // the raw bytes after \binN
    };
    Kind kind = End;
    QByteArrayView word;   // ControlWord name; Text and Binary bytes
    char symbol = 0;
    bool hasParameter = false;
    int parameter = 0;
    int value = 0;         // HexByte
    qsizetype offset = 0;  // where the token starts in the input
};

// Splits RTF bytes into tokens. Line breaks in the text are dropped (they carry no meaning in RTF),
// a backslash before a line break is a paragraph mark, and \binN hands over the next N bytes as they
// are, without reading them as RTF. Input that ends early simply ends: the caller closes its groups.
class RtfTokenizer {
public:
    explicit RtfTokenizer(QByteArrayView input) : m_input(input) {}

    RtfToken next();
    qsizetype position() const { return m_pos; }

private:
    RtfToken readControl(qsizetype start);

    QByteArrayView m_input;
    qsizetype m_pos = 0;
};

} // namespace parvela::rtf
