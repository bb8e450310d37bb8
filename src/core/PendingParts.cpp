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

namespace {
// A tool window not built yet: a plain window that shows its caption.
QWidget *emptyWindow(const QString &caption, QWidget *owner)
{
    auto *window = new QWidget(owner, owner ? Qt::Window : Qt::WindowFlags());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(caption, window));
    return window;
}
} // namespace

// No settings dialog yet: as if the user had cancelled.
bool ExecuteSettingsDialog(QWidget *)
{
    return false;
}

// No web window yet.
QWidget *CreateFormQvIEMain(QWidget *owner)
{
    return emptyWindow(QStringLiteral("Explorador de internet"), owner);
}
void SetWebAddress(QWidget *, const QString &) {}

// No grid print preview yet: nothing is printed, and the caller hears so.
void ShowGridPreview(QAbstractItemView *, const QString &)
{
    throw std::runtime_error("La vista previa de impresión aún no está disponible en esta versión.");
}
