/*
 * Converts between bytes in Windows code pages and text. Code page 1252 is decoded by its own
 * table, and other pages by Qt's converter of the name chosen here; the table is also used when a
 * page has no name here or the system lacks that converter. codePageOfCharset turns an RTF font
 * character set into a page number, and windows1252Byte maps one character back to its byte in
 * page 1252.
 */
#include "platform/rtf/RtfCodePage.h"

#include <QHash>
#include <QStringDecoder>
#include <array>

namespace parvela::rtf {

namespace {

// Bytes 0x80 to 0x9F of code page 1252; the rest of the page equals Latin-1.
constexpr std::array<char16_t, 32> High1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decode1252(const QByteArray &bytes)
{
    // One character per byte, so the size is known in advance and each slot is written below.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? High1252[b - 0x80] : char16_t(b));
    }
    return text;
}

const char *converterName(int codePage)
{
    // Null for 1252 and for every page not listed, both of which decodeCodePage reads with its own
    // table.
    switch (codePage) {
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 437: return "IBM437";
    case 850: return "IBM850";
    default: return nullptr;
    }
}

} // namespace

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    // 0 stands for "none", which lets a font without a known set fall back to the document's code
    // page.
    default: return 0;
    }
}

QString decodeCodePage(const QByteArray &bytes, int codePage)
{
    const char *name = converterName(codePage);
    if (name == nullptr)
        return decode1252(bytes);
    // Stateless, so each call decodes its bytes on its own; a lead byte at the end of one piece is
    // not joined with the next piece.
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return decode1252(bytes);
    return decoder.decode(bytes);
}

int windows1252Byte(char16_t character)
{
    // Bytes below 0x80 and from 0xA0 to 0xFF map to themselves. A character from 0x80 to 0x9F
    // passes neither this test nor the loop's match, which only accepts table entries above 0xFF,
    // so it gets -1.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return character;
    for (int i = 0; i < int(High1252.size()); ++i) {
        if (High1252[i] == character && character > 0xFF)
            return 0x80 + i;
    }
    return -1;
}

} // namespace parvela::rtf
