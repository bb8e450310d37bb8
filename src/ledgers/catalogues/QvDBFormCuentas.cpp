/*
 * Builds the account record window. The key and description editors are placed in the layout,
 * bound to their columns, and filled from the master record set each time the window shows.
 */
#include "ledgers/catalogues/QvDBFormCuentas.h"

#include "core/SchemaNames.h"
#include "core/Localization.h"
#include "ledgers/record/RecordFormButtons.h"
#include "ui_QvDBFormCuentas.h"

TQvDBFormCuentas::TQvDBFormCuentas(const WindowContext &context, QWidget *owner) : TQvDBForm(context, owner), m_ui(std::make_unique<Ui::QvDBFormCuentas>())
{
    QWidget controls;
    m_ui->setupUi(&controls);
    setObjectName(QStringLiteral("QvDBFormCuentas"));
    MainTable = schema::table::Accounts;
    KeyFieldName = schema::column::AccountKey;
    dxLayoutControl->addItem(QStringLiteral("dxLayoutItemCuenta"), LocalizeText(QStringLiteral("Cuenta:")),
                             m_ui->DBEditCuenta);
    dxLayoutControl->addItem(QStringLiteral("dxLayoutItemDescripcion"), LocalizeText(QStringLiteral("Descripción:")),
                             m_ui->cxDBTextEditDescripcion);
    AddRecordFormButtons(this, m_ui->ButtonAceptar, m_ui->ButtonCancelar);
    m_editors.add(m_ui->DBEditCuenta, schema::column::AccountKey);
    m_editors.add(m_ui->cxDBTextEditDescripcion, QStringLiteral("Descripcion"));
    resize(340, 110);
    LocalizeForm(this);
}

TQvDBFormCuentas::~TQvDBFormCuentas() = default;

void TQvDBFormCuentas::FormShow()
{
    TQvDBForm::FormShow();
    // The editors are bound after the base show steps, so they take the master record set as it
    // stands once the window is shown.
    m_editors.show(DataSourceMaster);
}
