#include "mail/SmtpSendProgress.h"

#include "core/Localization.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <memory>

using parvela::mail::SmtpSendControl;

void RunSmtpSendWhileAnswering(const std::function<void(SmtpSendControl &)> &work, QWidget *parent)
{
    SmtpSendControl control;
    std::unique_ptr<QThread> worker(QThread::create([&work, &control] { work(control); }));

    QProgressDialog progress(LocalizeText(QStringLiteral("Enviando el correo...")), LocalizeText(QStringLiteral("Detener")),
                             0, 1000, parent);
    progress.setObjectName(QStringLiteral("SmtpSendProgress"));
    progress.setWindowTitle(LocalizeText(QStringLiteral("Correo")));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&control, &progress] {
        control.stop = true;
        progress.setLabelText(LocalizeText(QStringLiteral("Deteniendo el envío...")));
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&control, &progress] {
        const qint64 total = control.bytesTotal;
        if (total > 0)
            progress.setValue(int(control.bytesSent * 1000 / total));
    });

    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    progress.show();
    tick.start(100);
    worker->start();
    loop.exec();
    worker->wait();
}
