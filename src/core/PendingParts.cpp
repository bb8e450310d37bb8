#include "core/PendingParts.h"

#include "core/Localization.h"

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>
#include <stdexcept>

// No mail yet: nothing is sent, and the caller hears so.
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
