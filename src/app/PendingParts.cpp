#include "app/PendingParts.h"

#include "app/FormMain.h"
#include "app/Localization.h"

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>
#include <stdexcept>

// Placeholder for the mail work (TFormPreview::SendMail): nothing is sent, and the caller hears so.
void SendMailInReportWindow(const QString &, const QString &, const QString &, const QString &, const QString &,
                            const QString &, bool)
{
    throw std::runtime_error("El envío de correo aún no está disponible en esta versión.");
}

// Placeholder for the notes pad (tools/FormQvNotesMain.h, a later issue): keeps the file's text.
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
// The window a later part builds, shown meanwhile as an empty window with its caption.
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

// Built by the settings-dialog work.
bool ExecuteSettingsDialog(QWidget *)
{
    return false;
}

// Built by the desk-tools work (calculator, calendar, web window, notes pad).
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

// Placeholder for the grid print preview (a later issue): nothing is printed, and the caller hears so.
void ShowGridPreview(QAbstractItemView *, const QString &)
{
    throw std::runtime_error("La vista previa de impresión aún no está disponible en esta versión.");
}

// Placeholder for the notes pad (tools/FormQvNotesMain.h, a later issue): nothing is shown.
void ShowTextInNotesWindow(const QString &)
{
    throw std::runtime_error("El bloc de notas aún no está disponible en esta versión.");
}
