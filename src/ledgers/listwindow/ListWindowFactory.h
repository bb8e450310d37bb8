#pragma once

#include <QString>

class QWidget;

// A new list window of the named class (TQvDBFormListCuentas, TQvDBFormListTerceros,
// TQvDBFormListTipos, TQvDBFormListDiario, TQvDBFormListVencimientos) owned by the owner, or null
// for a name no list window has.
QWidget *CreateListWindow(const QString &className, QWidget *owner);
