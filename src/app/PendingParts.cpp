#include "app/PendingParts.h"

#include "app/FormMain.h"
#include "app/Localization.h"

#include <QFile>
#include <stdexcept>

// Placeholders for the report window work (TFormPreview::ExecuteReport) and the mail work
// (TFormPreview::SendMail): nothing is run or sent, and the caller hears so.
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

// Placeholder for the mainwindow work (app/FormSplash.h): an empty window.
TFormSplash *FormSplash = nullptr;
TFormSplash::TFormSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen)
{
}

// Placeholder for the mainwindow work (app/FormMainHelpers.h): no skin.
void ApplySkin(const QString &)
{
}

// Placeholder for the periodic entries (ledgers/ScheduledEntries.h, a later issue): none due.
int GenerateScheduledEntries()
{
    return 0;
}

// Placeholder for the access prompt (app/FormAcceso.h, a later issue): an empty dialog.
TFormAcceso::TFormAcceso(QWidget *owner) : QDialog(owner)
{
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

// Placeholder for the mainwindow work (app/FormMainHelpers.h): hourglass and status animation.
void SetBusy(bool)
{
}

// Placeholder for the mainwindow work (app/FormMainHelpers.h): the plain message box.
void ShowMessageBox(const QString &text, const QString &caption, int)
{
    QMessageBox::information(nullptr, caption, text);
}

// Placeholder for the list window work (ledgers): no grid yet, so the caller hears so.
QVariant GetGridCurrentValue(QWidget *, const QString &)
{
    throw std::runtime_error("Las ventanas de lista aún no están disponibles en esta versión.");
}

// Placeholder for the notes pad (tools/FormQvNotesMain.h, a later issue): nothing is shown.
void ShowTextInNotesWindow(const QString &)
{
    throw std::runtime_error("El bloc de notas aún no está disponible en esta versión.");
}
