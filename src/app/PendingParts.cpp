#include "app/PendingParts.h"

#include "app/FormMain.h"
#include "app/Localization.h"

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

// Placeholder for the services work (app/MessageDialogs.h): the platform's message box.
int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(type, QString(), text, buttons);
    return box.exec();
}

// Placeholder for the services work (app/Localization.h): the language's name and code and the
// column texts are read from; no platform texts are switched.
void SetLanguage(const QString &name)
{
    static const QList<QPair<QStringList, QPair<QString, QString>>> languages{
        {{"Español"}, {"Español", "ES"}},   {{"English"}, {"English", "EN"}},
        {{"Català"}, {"Català", "CA"}},     {{"Deutsch"}, {"Deutsch", "DE"}},
        {{"Français"}, {"Français", "FR"}}, {{"中文", "Chinese"}, {"Chinese", "CN"}},
        {{"日本語", "Japanese"}, {"Japanese", "JP"}},
    };
    for (const auto &language : languages) {
        if (!language.first.contains(name))
            continue;
        if (FormMain != nullptr) {
            FormMain->LanguageName = language.second.first;
            FormMain->LanguageCode = language.second.second;
        }
        LanguageDatabase::instance().setLanguageColumn(language.second.first);
        return;
    }
}

// Placeholder for the services work (app/Localization.h): nothing is translated yet.
void LocalizeForm(QObject *, bool)
{
}

// Placeholders for the services work (app/DataModuleMain.h).
TDataModuleMain *DataModuleMain = nullptr;
void TDataModuleMain::CopyReportModels(const QString &)
{
}
void TDataModuleMain::PrepareDictionaries(const QString &)
{
}
void TDataModuleMain::LoadDictionaries()
{
}
void TDataModuleMain::UnloadDictionaries()
{
}
void TDataModuleMain::RunReportInPreview(const QString &, bool, const QString &, const QString &, bool, int,
                                         const QList<QObject *> &, bool)
{
}
void TDataModuleMain::SpellCheck(QWidget *)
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

// Placeholder for the services work (app/TraceSql.h): writes only while a debugger is attached.
void TraceSQL(const QString &)
{
}
