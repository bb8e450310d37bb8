#include "shell/DatabaseMaintenance.h"

#include "core/Localization.h"
#include "platform/db/StatementPulse.h"
#include "shell/FormSplash.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// How often a long script lets the windows through, and after how long it says so.
constexpr int PulseMs = 40;
constexpr int QuietMs = 300;

} // namespace

void UpgradeDatabaseAtStart(parvela::db::Database &db, const std::function<void()> &reloadSettings,
                            const QString &versionDatabasePath)
{
    QElapsedTimer working;
    working.start();
    {
        parvela::db::StatementPulse pulse(db, PulseMs, [&working] {
            if (FormSplash && working.elapsed() >= QuietMs)
                FormSplash->setStatus(LocalizeText(QStringLiteral("Actualizando la base de datos. Puede tardar unos minutos...")));
            // Only what the window system and the splash need: the person's input waits.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        UpgradeDatabase(db, reloadSettings, versionDatabasePath);
    }
    if (FormSplash)
        FormSplash->setStatus(QString());
}
