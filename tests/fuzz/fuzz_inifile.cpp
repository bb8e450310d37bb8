// Feeds arbitrary bytes to the INI reader as a cfg.ini or a layout file would hold them, reads every
// key and writes the file back out and in again. Nothing may crash, hang or leak.
#include "platform/text/IniFile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using parvela::text::IniFile;
    IniFile ini = IniFile::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString &section : ini.sections())
        for (const QString &key : ini.keys(section))
            ini.value(section, key);
    ini.setValue(QStringLiteral("Directory"), QStringLiteral("Path"), QStringLiteral("/datos"));
    IniFile::parse(ini.toBytes());
    return 0;
}
