#pragma once

#include "platform/system/ProcessHook.h"

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// What start-up and shut-down ask of the person at the screen: the standard exception box, message
// dialogs and modal windows. The program leaves every hook empty and the real dialogs show; tests
// set them to answer in the person's place.
struct StartupHooks {
    std::function<void(const QString &message)> showException;
    std::function<int(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons)> showMessage;
    std::function<void(QWidget *window)> showModal;
    // Called once the message loop runs (tests close the main window from here).
    std::function<void()> running;
};

parvela::system::ProcessHook<StartupHooks> &StartupHooksHook();

// How the splash window goes, set by the shell, which shows it at start-up; CloseSplash does it (when
// no splash stands, or none was ever set, nothing happens).
parvela::system::ProcessHook<std::function<void()>> &SplashCloserHook();
void CloseSplash();

// The application's standard exception box: the error's own message.
void ShowExceptionBox(const QString &message);
// A message through the program's common message dialog; returns the button pressed.
int AskUser(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons);
// Shows a window modally and returns when it is closed.
void ShowModally(QWidget *window);
