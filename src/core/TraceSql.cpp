/*
 * Writes traced SQL to debug.txt only while a debugger traces the process. The check reads the
 * kernel's TracerPid line and is cached for a second. Each write replaces the whole file, so it
 * holds only the latest statement.
 */
#include "core/TraceSql.h"

#include "core/ApplicationContext.h"
#include "core/Localization.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace {
QString &traceFolder()
{
    static QString folder;
    return folder;
}
} // namespace

void SetTraceFolder(const QString &dataDir)
{
    traceFolder() = dataDir;
}

bool DebuggerAttached()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // TracerPid holds the id of the tracing process, 0 when there is none; a status without
        // the line counts as not attached.
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed() != "0";
    }
    return false;
}

void WriteTraceFile(const QString &folder, const QString &text)
{
    // QSaveFile writes to a temporary file and replaces debug.txt only on commit, so a failed
    // write leaves the previous content in place.
    QSaveFile file(QDir(folder).filePath(QStringLiteral("debug.txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write((text + QLatin1String("\r\n")).toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(LocalizeText(QStringLiteral("No se puede escribir el archivo %1")).arg(file.fileName()).toStdString());
}

// Statements are traced on every key look-up and search, so the process status is read at most
// once a second: a debugger that attaches is seen within that second.
namespace {
bool debuggerAttachedRecently()
{
    static QElapsedTimer lastLook;
    static bool attached = false;
    if (!lastLook.isValid() || lastLook.elapsed() >= 1000) {
        attached = DebuggerAttached();
        lastLook.start();
    }
    return attached;
}
} // namespace

void TraceSQL(const QString &text)
{
    if (debuggerAttachedRecently())
        WriteTraceFile(!traceFolder().isEmpty() ? traceFolder() : CurrentApplicationContext() ? CurrentApplicationContext()->dataDir() : QDir::currentPath(), text);
}
