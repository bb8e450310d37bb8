#include "app/PendingParts.h"

#include "app/FormMain.h"
#include "app/Localization.h"

#include <QFile>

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

// Placeholder for the services work (app/TraceSql.h): writes only while a debugger is attached.
void TraceSQL(const QString &)
{
}

// Placeholder for the mainwindow work (app/FormMainHelpers.h): hourglass and status animation.
void SetBusy(bool)
{
}
