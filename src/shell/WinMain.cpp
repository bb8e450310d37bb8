#include "shell/WinMain.h"

#include "shell/FormMain.h"
#include "shell/FormSplash.h"
#include "core/Localization.h"
#include "core/DataModuleMain.h"
#include "mail/MailFeature.h"
#include "shell/FormAcceso.h"
#include "tools/FormQvNotesMain.h"
#include "shell/ProductPictures.h"
#include "core/SettingsRow.h"
#include "core/StartupHooks.h"
#include "platform/db/Database.h"
#include "platform/ui/WebEngineSandbox.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <memory>

namespace {

bool terminationRequested = false;
int requestedExitCode = 0;

// Errors that escape an event handler after start-up are shown and the program goes on.
class ParvelaApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            ShowExceptionBox(QString::fromUtf8(e.what()));
        } catch (...) {
            ShowExceptionBox(QString());
        }
        return false;
    }
};

bool connectionOpen()
{
    return FormMain != nullptr && FormMain->Connection != nullptr && FormMain->Connection->isOpen();
}

// The access prompt, when the settings hold a password.
void askForAccess()
{
    std::unique_ptr<TFormAcceso> prompt(new TFormAcceso(FormMain));
    if (connectionOpen() && !FormMain->QueryConfiguracion->text(QStringLiteral("Clave")).isEmpty())
        ShowModally(prompt.get());
}

// The notes the user left in the notes pad are shown before anything else.
void showStartupNotes()
{
    std::unique_ptr<TFormQvNotesMain> notes(new TFormQvNotesMain(FormMain));
    if (FormMain->LoadNotes(*notes))
        ShowModally(notes.get());
}

void releaseWindows()
{
    delete FormMain;
    FormMain = nullptr;
    FreeSplash();
    delete DataModuleMain;
    DataModuleMain = nullptr;
    LanguageDatabase::instance().close();
}

void runStartup()
{
    SplashCloserHook().install(&FreeSplash);
    FormSplash = new TFormSplash;
    FormSplash->show();
    FormSplash->repaint();
    // Numbers, money and dates are read and written in the user's regional form; a machine without
    // one (the C locale) gets the Spanish form the program's own texts are written in.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QApplication::setApplicationName(QStringLiteral("Parvela"));
    QApplication::setWindowIcon(ApplicationIcon());
    DataModuleMain = new TDataModuleMain;
    InstallMailFeature();

    new TFormMain;   // sets FormMain
    if (ApplicationTerminated())
        return;
    FormMain->FormCreate();
    FormMain->show();   // runs FormShow, the window still disabled

    FreeSplash();
    if (connectionOpen())
        LocalizeForm(FormMain, true);
    FormMain->setEnabled(true);
    FormMain->repaint();

    askForAccess();
    if (ApplicationTerminated())
        return;
    FormMain->show();
    FormMain->raise();
    FormMain->activateWindow();
    FormMain->repaint();

    showStartupNotes();
    if (ApplicationTerminated())
        return;
    if (const auto &running = StartupHooksHook().function().running)
        QTimer::singleShot(0, running);
    QApplication::exec();
}

} // namespace

void ApplicationTerminate(int exitCode)
{
    terminationRequested = true;
    requestedExitCode = exitCode;
    QCoreApplication::quit();
}

bool ApplicationTerminated()
{
    return terminationRequested;
}

void FreeSplash()
{
    delete FormSplash;
    FormSplash = nullptr;
}

int RunApplication()
{
    terminationRequested = false;
    requestedExitCode = 0;
    int exitCode = 0;
    try {
        runStartup();
        exitCode = requestedExitCode;
    } catch (const std::exception &e) {
        ShowExceptionBox(QString::fromUtf8(e.what()));
        exitCode = StartupFailedExitCode;
    } catch (...) {
        ShowExceptionBox(QString());
        exitCode = StartupFailedExitCode;
    }
    releaseWindows();
    return exitCode;
}

int WinMain(int argc, char *argv[])
{
    // Where the web engine cannot start its sandbox (run as root, or no user namespaces), it runs
    // without one rather than end the program when a browser opens.
    parvela::ui::PrepareWebEngineSandbox();
    // Web views share the GL contexts of the program's windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ParvelaApplication application(argc, argv);
    return RunApplication();
}
