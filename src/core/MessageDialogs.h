#pragma once

#include "platform/system/ProcessHook.h"

#include <QMessageBox>
#include <QString>
#include <functional>

// The common message dialog: the text as given (callers translate it), the standard caption of its
// kind and the buttons asked for, with the captions and button texts of the current language.
// Details, when given, wait in the dialog's expandable part. Returns the QMessageBox::StandardButton
// pressed.
int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                   const QString &details = {});

// Takes the eleven dialog texts (four captions, seven buttons) from the language database; a word
// without a translation leaves its text as it was. SetLanguage calls it.
void TranslateMessageDlgTexts();

// The caption shown for a dialog kind and the text of a button, as they stand now.
QString MessageDlgCaption(QMessageBox::Icon type);
QString MessageDlgButtonText(QMessageBox::StandardButton button);

// Where no person can answer (tests), the answerer gets the dialog, built but not shown, and
// returns the button to act as pressed. Empty: the modal dialog.
using MessageDlgAnswerer = std::function<int(QMessageBox &dialog)>;
parvela::system::ProcessHook<MessageDlgAnswerer> &MessageDlgAnswererHook();

// Date fields tell the person of a text that is no date through the common message dialog (once
// for the whole run; later calls do nothing).
void TellDateRefusalsByMessage();
