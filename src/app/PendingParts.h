#pragma once

// Declarations of calls into parts of the program that other work builds; each definition in
// PendingParts.cpp stands in until that part is merged, and then goes.
#include <QMessageBox>
#include <QString>
#include <QVariant>

class QWidget;
namespace parvela::db {
class Database;
}

// Decimal rounding (the shared helpers): half away from zero, a negative count rounds to tens...
double RoundDecimal(double value, int decimals);
// Key generation: the value after the greatest of the column (within a LIKE pattern when one is
// given), "" when there is none; a null connection means the main connection.
QString NextKeyValue(const QString &table, const QString &field, const QString &pattern,
                     parvela::db::Database *connection);
// The common message dialog; returns the button pressed.
int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons);
// The application's plain message box (main window helpers).
void ShowMessageBox(const QString &text, const QString &caption, int flags);
// The value of the list window's grid column bound to a field in the focused row.
QVariant GetGridCurrentValue(QWidget *listWindow, const QString &fieldName);
// An alert window of the data module's alert manager: caption, text, image of its 64 x 64 list.
void ShowAlertWindow(const QString &caption, const QString &text, int image);
// The notes pad shown modally, 600 x 400, holding text as an unmodified, editable document.
void ShowTextInNotesWindow(const QString &text);
