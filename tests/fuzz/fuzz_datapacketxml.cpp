// Feeds arbitrary text to the data packet reader, as a field's stored packet would reach it, and
// writes what it reads back out and in again. Nothing may crash, hang or leak; a refused packet is
// fine.
#include "platform/db/DataPacketXml.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace parvela::db;
    const QString xml = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const DataPacket packet = DataPacketXml::read(xml);
        DataPacketXml::read(DataPacketXml::write(packet));
    } catch (const DataPacketError &) {
    }
    return 0;
}
