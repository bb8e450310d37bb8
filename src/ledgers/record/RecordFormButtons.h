#pragma once

class QPushButton;
class TQvDBForm;

// The closing row of a record window: ButtonAceptar (the default, closes with OK) and
// ButtonCancelar (closes with Cancel), side by side at the bottom of its layout.
void AddRecordFormButtons(TQvDBForm *form, QPushButton *ok, QPushButton *cancel);
