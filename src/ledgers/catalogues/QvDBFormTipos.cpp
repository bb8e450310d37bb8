/*
 * Builds the record window for a row of the concepts table. The generated controls are placed in
 * the form's layout and bound through m_editors to the Concepto and Detalle columns and to the
 * type column. FormShow binds those editors to the master data source and gives an inserted
 * concept its default type.
 */
#include "ledgers/catalogues/QvDBFormTipos.h"

#include "core/SchemaNames.h"
#include "core/Localization.h"
#include "ledgers/record/RecordFormButtons.h"
#include "platform/db/RecordSet.h"
#include "ui_QvDBFormTipos.h"

#include <QRadioButton>

TQvDBFormTipos::TQvDBFormTipos(const WindowContext &context, QWidget *owner) : TQvDBForm(context, owner), m_ui(std::make_unique<Ui::QvDBFormTipos>())
{
    QWidget controls;
    m_ui->setupUi(&controls);
    setObjectName(QStringLiteral("QvDBFormTipos"));
    MainTable = schema::table::Concepts;
    KeyFieldName = schema::column::ConceptKey;
    m_ui->cxDBRadioGroup1->setColumns(2);
    m_ui->cxDBRadioGroup1->addChoice(LocalizeText(QStringLiteral("Gasto")), QStringLiteral("-"))
        ->setObjectName(QStringLiteral("cxDBRadioGroup1Gasto"));
    m_ui->cxDBRadioGroup1->addChoice(LocalizeText(QStringLiteral("Ingreso")), QStringLiteral("+"))
        ->setObjectName(QStringLiteral("cxDBRadioGroup1Ingreso"));
    dxLayoutControl->addItem(QStringLiteral("dxLayoutItemTipo"), QString(), m_ui->cxDBRadioGroup1);
    dxLayoutControl->addItem(QStringLiteral("dxLayoutItemConcepto"), LocalizeText(QStringLiteral("Concepto:")),
                             m_ui->DBEditNombre);
    dxLayoutControl->addItem(QStringLiteral("dxLayoutItemDetalle"), LocalizeText(QStringLiteral("Detalle:")),
                             m_ui->cxDBTextEdit1);
    AddRecordFormButtons(this, m_ui->ButtonAceptar, m_ui->ButtonCancelar);
    m_editors.add(m_ui->DBEditNombre, QStringLiteral("Concepto"));
    m_editors.add(m_ui->cxDBTextEdit1, QStringLiteral("Detalle"));
    m_editors.addChoices(m_ui->cxDBRadioGroup1, m_ui->cxDBRadioGroup1->choices(), schema::column::ConceptType);
    resize(330, 162);
    LocalizeForm(this);
}

TQvDBFormTipos::~TQvDBFormTipos() = default;

void TQvDBFormTipos::FormShow()
{
    TQvDBForm::FormShow();
    m_editors.show(DataSourceMaster);
    // With no data source the editors stay unbound and no default is written.
    if (!DataSourceMaster)
        return;
    // Only an inserted row is set to expense ("-"). A row opened in any other mode keeps its
    // stored type.
    if (Mode == RecordMode::Insert)
        DataSourceMaster->setValue(schema::column::ConceptType, QStringLiteral("-"));
}
