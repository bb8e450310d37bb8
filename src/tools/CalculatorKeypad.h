#pragma once

#include "tools/CalculatorEngine.h"

#include <QWidget>

class QLineEdit;

// The calculator's keypad: the buttons of a desk calculator in five rows under Back, CE and C, and
// the keyboard (digits, the decimal separator, + - * / %, Enter or = for the result, Backspace,
// Delete for CE, Esc for C, @ for the square root, r for the inverse, F9 for the sign, Ctrl+M,
// Ctrl+R, Ctrl+P and Ctrl+L for the memory). Each result is shown in the linked edit.
class CalculatorKeypad : public QWidget {
    Q_OBJECT
public:
    explicit CalculatorKeypad(QWidget *parent = nullptr);

    void setEdit(QLineEdit *edit);
    const CalculatorEngine &engine() const { return m_engine; }
    void press(CalculatorEngine::Key key);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    CalculatorEngine m_engine;
    QLineEdit *m_edit = nullptr;
};
