#pragma once

// The services that features offer each other and whose windows are not built yet: the web window
// and the grid print preview. Each entry says
// what the user meets meanwhile; the caller shows that to the user. An entry goes when the feature
// that builds it implements it.

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

class QAbstractItemView;

// ---- the desk tools: the web window -------------------------------------------------------------
// TFormQvIEMain is owned by the main window.
// Not built yet: a small window that says so.
QWidget *CreateFormQvIEMain(QWidget *owner);
// The text of the web window's address box dxAddressCombo (its change navigates).
void SetWebAddress(QWidget *webWindow, const QString &address);


// ---- the grid print preview ----------------------------------------------------------------------
// Shows the print preview of a grid, modally, from which it is printed.
// Not built yet: throws, and the user reads that the print preview is not available in this version.
void ShowGridPreview(QAbstractItemView *grid, const QString &title);
