#include "shell/FormAcceso.h"

#include "shell/FormMain.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/SettingsRow.h"
#include "shell/WinMain.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

QString settingsPassword()
{
    return FormMain && FormMain->QueryConfiguracion ? FormMain->QueryConfiguracion->text(QStringLiteral("Clave"))
                                                    : QString();
}

} // namespace

TFormAcceso::TFormAcceso(QWidget *owner, std::function<QString()> storedPassword)
    : TQvDBForm(WindowContext::ofApplication(), owner), m_storedPassword(storedPassword ? std::move(storedPassword) : settingsPassword)
{
    setObjectName(QStringLiteral("FormAcceso"));
    setWindowTitle(QStringLiteral("Acceso"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    Label3 = new QLabel(QStringLiteral("Introduzca la contraseña:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setMinimumWidth(157);
    MakeOkCancelButtons(ButtonAceptar, ButtonCancelar);

    // The controls go above the inherited layout control, inside the window's own layout: a second
    // layout set on the window would be refused, leaving the window without a size, and a window
    // without a size is never put on the screen (while its modal loop runs all the same).
    auto *grid = new QGridLayout;
    grid->setContentsMargins(16, 16, 16, 8);
    grid->addWidget(Image1, 0, 0, Qt::AlignTop);
    grid->addWidget(Label3, 0, 1);
    grid->addWidget(EditPassword, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonAceptar);
    buttons->addWidget(ButtonCancelar);
    grid->addLayout(buttons, 2, 0, 1, 2);
    qobject_cast<QBoxLayout *>(layout())->insertLayout(0, grid);
    setTabOrder(ButtonAceptar, ButtonCancelar);
    setTabOrder(ButtonCancelar, EditPassword);
    LocalizeForm(this, false);
    EditPassword->setFocus();
}

// OK lets in only the exact stored password (case and blanks count); any other way out asks whether
// to quit. Both messages stand untranslated, as they always have.
bool TFormAcceso::FormCloseQuery()
{
    if (result() == QDialog::Accepted) {
        if (EditPassword->text() == m_storedPassword())
            return true;
        ShowMessageDlg(QStringLiteral("Aceso denegado."), QMessageBox::Critical, QMessageBox::Ok);
        return false;
    }
    const int answer = ShowMessageDlg(QStringLiteral("¿Desea salir de la aplicación?"), QMessageBox::Question,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return false;
    ApplicationTerminate();
    return true;
}
