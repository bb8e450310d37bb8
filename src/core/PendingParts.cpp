#include "core/PendingParts.h"

#include "core/Localization.h"

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>
#include <stdexcept>

// No report window and no mail yet: nothing is run or sent, and the caller hears so.
void ExecuteReportInReportWindow(const QString &, const QString &, const QString &, bool, const QString &,
                                 const QString &, bool, const QList<QObject *> &, bool)
{
    throw std::runtime_error("Los informes aún no están disponibles en esta versión.");
}
void SendMailInReportWindow(const QString &, const QString &, const QString &, const QString &, const QString &,
                            const QString &, bool)
{
    throw std::runtime_error("El envío de correo aún no está disponible en esta versión.");
}

// No settings dialog yet: as if the user had cancelled.
bool ExecuteSettingsDialog(QWidget *)
{
    return false;
}

// No grid print preview yet: nothing is printed, and the caller hears so.
void ShowGridPreview(QAbstractItemView *, const QString &)
{
    throw std::runtime_error("La vista previa de impresión aún no está disponible en esta versión.");
}
