#include "tools/DownloadIntoFile.h"

#include "platform/system/ScratchFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QWebEngineDownloadRequest>

namespace {

// A name beside the target that no file has, named as the other scratch files.
QString scratchNameBeside(const QFileInfo &target)
{
    QTemporaryFile probe(parvela::system::scratchTemplate(target.absoluteFilePath()));
    return probe.open() ? probe.fileName() : target.absoluteFilePath() + QStringLiteral(".part");
}

// Once the download ends: the file put in place, or the failure told and the scratch file removed.
void stateChanged(QWebEngineDownloadRequest *request, const QString &scratch, const QString &target,
                  const std::function<void(const QString &)> &tell)
{
    QString reason;
    switch (request->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        if (parvela::system::moveOver(scratch, target, &reason))
            return;
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        // Not kept for resuming: what arrived is dropped.
        reason = request->interruptReasonString();
        request->cancel();
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        QFile::remove(scratch);
        return;
    default:   // still arriving
        return;
    }
    QFile::remove(scratch);
    tell(parvela::system::cannotWriteMessage(target, reason));
}

} // namespace

void acceptDownloadInto(QWebEngineDownloadRequest *request, const QString &target,
                        const std::function<void(const QString &message)> &tell)
{
    const QFileInfo file(target);
    const QString scratch = scratchNameBeside(file);
    request->setDownloadDirectory(file.absolutePath());
    request->setDownloadFileName(QFileInfo(scratch).fileName());
    QObject::connect(request, &QWebEngineDownloadRequest::stateChanged, request,
                     [request, scratch, target = file.absoluteFilePath(), tell] { stateChanged(request, scratch, target, tell); });
    request->accept();
}
