// Feeds arbitrary text to the script compiler and runs what compiles: the main block and the
// routines the window scripts use. Nothing may crash, hang or leak; errors are fine.
#include "platform/script/Script.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace parvela::script;
    Script script;
    script.setInstructionBudget(20000);
    script.setText(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!script.compile())
        return 0;
    const QString argument = QStringLiteral("DataSet=ClientDataSetMaster, Field=Importe\n");
    for (const char *name : {"", "F", "FormShow", "DataChange"}) {
        try {
            if (*name)
                script.call(QString::fromLatin1(name), {Value(argument)});
            else
                script.runMain();
        } catch (const ScriptError &) {
        }
    }
    return 0;
}
