#pragma once

#include <QWidget>

class CalculatorKeypad;
class QLineEdit;

// The calculator window: the result edit and, under it, the keypad; a fixed size, its own taskbar
// button, freed when closed. Several may be open at once.
class TFormCalculadora : public QWidget {
    Q_OBJECT
public:
    TFormCalculadora();
    CalculatorKeypad *keypad() const { return m_keypad; }
    QLineEdit *edit() const { return m_edit; }

private:
    QLineEdit *m_edit;
    CalculatorKeypad *m_keypad;
};

// A new calculator window, without owner (the ribbon's "Calculadora").
QWidget *CreateFormCalculadora();
