#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

// The enabled state of a record window's input controls, as it was before viewing or deleting.
using RecordFormStates = QHash<const QWidget *, bool>;

// Disables every input control of the window (editors, grids, buttons but ButtonAceptar and
// ButtonCancelar), keeping containers reachable, and returns their former states.
RecordFormStates SetRecordFormReadOnly(QWidget *recordForm);
// Puts the states back; every other button of the window is enabled again.
void RestoreRecordForm(QWidget *recordForm, const RecordFormStates &states);
