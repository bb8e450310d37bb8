#include "tools/FormCalculadora.h"

#include "core/Localization.h"
#include "tools/CalculatorKeypad.h"

#include <QLineEdit>

namespace {
constexpr int Margin = 8;
constexpr int EditWidth = 249;
}

TFormCalculadora::TFormCalculadora() : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormCalculadora"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(LocalizeText(QStringLiteral("Calculadora")));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("cxCalcEdit1"));
    // A display: dark figures on the edit's own background, read-only and never taking the focus
    // from the keypad (a disabled edit would show them pale, as if out of use).
    m_edit->setAlignment(Qt::AlignRight);
    m_edit->setReadOnly(true);
    m_edit->setFocusPolicy(Qt::NoFocus);
    QFont figures = m_edit->font();
    if (figures.pointSizeF() > 0)
        figures.setPointSizeF(figures.pointSizeF() * 1.4);
    else
        figures.setPixelSize(figures.pixelSize() * 7 / 5);
    m_edit->setFont(figures);
    m_keypad = new CalculatorKeypad(this);
    m_keypad->setEdit(m_edit);
    const QSize keypad(EditWidth, m_keypad->sizeHint().height());
    m_edit->setGeometry(Margin, Margin, keypad.width(), m_edit->sizeHint().height());
    m_keypad->setGeometry(Margin, m_edit->geometry().bottom() + 1, keypad.width(), keypad.height());
    setFixedSize(m_edit->width() + 2 * Margin, m_keypad->geometry().bottom() + 1 + Margin);
    setFocusProxy(m_keypad);
    m_keypad->setFocus();
}

QWidget *CreateFormCalculadora()
{
    return new TFormCalculadora;
}
