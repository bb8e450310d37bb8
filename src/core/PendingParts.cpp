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

// No notes pad yet: the window keeps the file's text.
TFormQvNotesMain::TFormQvNotesMain(QWidget *owner) : QWidget(owner, Qt::Window)
{
}
void TFormQvNotesMain::SetDocumentFile(const QString &)
{
}
void TFormQvNotesMain::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        m_text = QString::fromUtf8(file.readAll()).trimmed();
}
void TFormQvNotesMain::SetDocumentModified(bool)
{
}
void TFormQvNotesMain::EnableEditing(bool)
{
}
QString TFormQvNotesMain::PlainText() const
{
    return m_text;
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

// No calculator, calendar or web window yet.
QWidget *CreateFormCalculadora()
{
    return emptyWindow(QStringLiteral("Calculadora"), nullptr);
}
QWidget *CreateFormCalendario()
{
    return emptyWindow(QStringLiteral("Calendario"), nullptr);
}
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

// No notes pad yet: nothing is shown, and the caller hears so.
void ShowTextInNotesWindow(const QString &)
{
    throw std::runtime_error("El bloc de notas aún no está disponible en esta versión.");
}
