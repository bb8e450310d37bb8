#pragma once

#include <QString>

class QWidget;
struct WindowContext;

// A new list window of the named class (TQvDBFormListCuentas, TQvDBFormListTerceros,
// TQvDBFormListTipos, TQvDBFormListDiario, TQvDBFormListVencimientos) built with the context and
// owned by the owner, or null for a name no list window has.
QWidget *CreateListWindow(const QString &className, const WindowContext &context, QWidget *owner);
