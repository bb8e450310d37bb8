#include "app/PendingParts.h"

#include <stdexcept>

// Built by the report window work (TFormPreview::ExecuteReport).
void ExecuteReportInReportWindow(const QString &, const QString &, const QString &, bool, const QString &,
                                 const QString &, bool, const QList<QObject *> &, bool)
{
    throw std::runtime_error("Los informes aún no están disponibles en esta versión.");
}

// Built by the mail work (TFormPreview::SendMail).
void SendMailInReportWindow(const QString &, const QString &, const QString &, const QString &, const QString &,
                            const QString &, bool)
{
    throw std::runtime_error("El envío de correo aún no está disponible en esta versión.");
}
