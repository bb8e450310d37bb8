#include "app/PendingParts.h"

#include "app/Localization.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

// Placeholder for the services work (app/MessageDialogs.h): the plain platform message box.
int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(type, QString(), text, buttons);
    return box.exec();
}

// Placeholder for the foundation work (app/SettingsRow.h): the real row reads configuracion again.
void SettingsRow::reload()
{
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

// Built by the services work (localisation).
void SetLanguage(const QString &) {}
void LocalizeForm(QObject *, bool) {}

// Built by the services work (data module).
void CopyReportModels(const QString &) {}
void RunReportInPreview(const QString &, bool, const QString &, const QString &, bool, int,
                        const QList<QObject *> &, bool)
{
}
void CheckSpellingOf(QWidget *) {}

// Built by the list-window work (journal, catalogues, periodic entries).
QWidget *CreateListWindow(const QString &className, QWidget *owner)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("TQvDBFormListDiario"), QStringLiteral("Mi diario contable")},
        {QStringLiteral("TQvDBFormListTerceros"),
         QStringLiteral("Comercios, proveedores y otros remitentes")},
        {QStringLiteral("TQvDBFormListTipos"), QStringLiteral("Conceptos habituales")},
        {QStringLiteral("TQvDBFormListCuentas"), QStringLiteral("Cuentas")},
        {QStringLiteral("TQvDBFormListVencimientos"),
         QStringLiteral("Ingresos y gastos programados")},
    };
    auto *window = emptyWindow(LocalizeText(captions.value(className)), nullptr);
    window->setParent(owner, Qt::Widget);
    return window;
}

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

TFormQvNotesMain::TFormQvNotesMain(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Bloc de notas"));
}
void TFormQvNotesMain::SetDocumentFile(const QString &) {}
void TFormQvNotesMain::LoadFromFile(const QString &) {}
void TFormQvNotesMain::SetDocumentModified(bool) {}
void TFormQvNotesMain::EnableEditing(bool) {}
