/*
 * Installs two watches that share one delay. One covers long script runs on a unit; the other
 * covers long database statements. Both ask the person a Yes/No question, and a Yes answer returns
 * true, which asks to stop. Changing the delay reinstalls both watches on the global unit.
 */
#include "core/ScriptRunWatch.h"

#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/ScriptApi.h"
#include "platform/db/StatementWatch.h"
#include "platform/script/ScriptUnit.h"


namespace {

// The delay is copied into each watch when it is installed, so changing this variable alone has no
// effect until the watches are installed again.
int stopOfferDelayMs = 5000;

bool askToStop(qint64 ranMs)
{
    // Integer division truncates, so a run of 5999 ms reads as "5 segundos".
    const qint64 seconds = ranMs / 1000;
    const QString text = LocalizeText(QStringLiteral("Un script lleva más de %1 segundos en ejecución y no ha terminado. ¿Desea detenerlo?"))
                             .arg(seconds);
    return ShowMessageDlg(text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool askToStopStatement(qint64 ranMs)
{
    const QString text = LocalizeText(QStringLiteral("Una consulta lleva más de %1 segundos en ejecución y no ha terminado. ¿Desea detenerla?"))
                             .arg(ranMs / 1000);
    return ShowMessageDlg(text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

void InstallScriptRunWatch(parvela::script::ScriptUnit &unit)
{
    unit.setLongRunWatch({stopOfferDelayMs, askToStop});
    parvela::db::setLongStatementWatch({stopOfferDelayMs, askToStopStatement});
}

void SetScriptStopOfferDelay(int milliseconds)
{
    stopOfferDelayMs = milliseconds;
    // Reinstalling gives the new delay to both the script watch and the statement watch.
    InstallScriptRunWatch(GlobalScriptUnit());
}
