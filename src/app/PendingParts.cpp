#include "app/PendingParts.h"

#include <QApplication>
#include <cmath>
#include <stdexcept>

// Decimal rounding: built by the shared helpers work (its real unit replaces this at merge).
double RoundDecimal(double value, int decimals)
{
    const double scale = std::pow(10.0, std::abs(decimals));
    const double scaled = decimals >= 0 ? value * scale : value / scale;
    const double allowance = std::fabs(scaled) * 2.5 * std::numeric_limits<double>::epsilon();
    const double rounded = std::floor(std::fabs(scaled) + 0.5 + allowance) * (scaled < 0 ? -1.0 : 1.0);
    return decimals >= 0 ? rounded / scale : rounded * scale;
}

// Key generation: built by the shared helpers work.
QString NextKeyValue(const QString &, const QString &, const QString &, parvela::db::Database *)
{
    throw std::runtime_error("NextKeyValue is not merged yet");
}

// The common message dialog: built by the services work.
int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(type, QString(), text, buttons);
    return box.exec();
}

// The plain message box: built by the main window work.
void ShowMessageBox(const QString &text, const QString &caption, int)
{
    QMessageBox::information(nullptr, caption, text);
}

// The grid value of a list window: built by the user-defined fields work.
QVariant GetGridCurrentValue(QWidget *, const QString &)
{
    throw std::runtime_error("GetGridCurrentValue is not merged yet");
}

// Alert windows of the data module: built by the services work.
void ShowAlertWindow(const QString &, const QString &, int)
{
    throw std::runtime_error("Alert windows are not merged yet");
}

// The notes pad: built by the notes pad work.
void ShowTextInNotesWindow(const QString &)
{
    throw std::runtime_error("The notes pad is not merged yet");
}
