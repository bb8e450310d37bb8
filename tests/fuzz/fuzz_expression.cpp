// Feeds arbitrary report texts with "[expression]" parts and "<ds."Field">" references to the
// expression mode, against a small data set.
#include "platform/script/MemoryDataSet.h"
#include "platform/script/ReportText.h"
#include "platform/script/Script.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace parvela::script;
    MemoryDataSet dataSet;
    // One row with a number, a negative amount and a name, for the "<ds."Field">" references to
    // reach.
    dataSet.setData({QStringLiteral("Fecha"), QStringLiteral("Importe"), QStringLiteral("Nombre")},
                    {{QVariant(45000.5), QVariant(-12.25), QStringLiteral("Caja")}});
    Script script;
    // Bounds how much work a single input can cause, so input that loops does not hang the fuzzer.
    script.setInstructionBudget(20000);
    script.addObject(QStringLiteral("frxDBDataset1"), &dataSet);
    // Any name gets its length as its value, but only names ending in '#' count as found, so both
    // paths get exercised.
    script.setReportVariableLookup([](const QString &name, Value &value) {
        value = Value(qint64(name.size()));
        return name.endsWith(QLatin1Char('#'));
    });
    try {
        expandExpressions(script, QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const ScriptError &) {
    }
    return 0;
}
