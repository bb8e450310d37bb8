#pragma once

#include "core/QvDBForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The access prompt shown at start-up when the settings hold a password: it lets the user in only
// with the exact stored password; leaving it any other way asks whether to quit the program.
class TFormAcceso : public TQvDBForm {
    Q_OBJECT
public:
    // The stored password comes from the settings row unless another source is given (tests).
    explicit TFormAcceso(QWidget *owner, std::function<QString()> storedPassword = {});

    QLabel *Image1 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *EditPassword = nullptr;
    QPushButton *ButtonAceptar = nullptr;
    QPushButton *ButtonCancelar = nullptr;

protected:
    bool FormCloseQuery() override;

private:
    std::function<QString()> m_storedPassword;
};
