#include "ledgers/periodic/QvDBFormListVencimientos.h"

#include "core/Localization.h"
#include "ledgers/periodic/QvDBFormVencimientos.h"
#include "platform/ui/DataGrid.h"

TQvDBFormListVencimientos::TQvDBFormListVencimientos(const WindowContext &context, QWidget *owner) : TQvDBFormListDiario(context, owner)
{
    setObjectName(QStringLiteral("QvDBFormListVencimientos"));
    MainTable = QStringLiteral("DIARIO_PROGRAMADO");
    KeyFieldName = QStringLiteral("ID_DIARIO");
    RecordNoun = QStringLiteral("apunte programado");
    InitialKey = QStringLiteral("000001");
    OpenerActionName = QStringLiteral("ActionListVencimientos");
    MasterSql = QStringLiteral("SELECT * FROM DIARIO_PROGRAMADO\n");
    removeRunningBalance();
    EditSql = QStringLiteral("SELECT * FROM DIARIO_PROGRAMADO\n");
    SetTitle(LocalizeText(QStringLiteral("Ingresos y gastos programados")));
    cxGrid1->setColumnCaption(QStringLiteral("Periodicidad"), LocalizeText(QStringLiteral("Periodicidad")));
    setColumnSettings({
        {QStringLiteral("ID_DIARIO"), 90, true},           {QStringLiteral("Fecha"), 95, false},
        {QStringLiteral("ID_CUENTAS"), 100, false},        {QStringLiteral("CONCEPTOSConcepto"), 156, false},
        {QStringLiteral("CONCEPTOSDetalle"), 183, false},  {QStringLiteral("REMITENTESNombre"), 163, false},
        {QStringLiteral("Punteado"), 0, true},             {QStringLiteral("Importe"), 95, false},
        {QStringLiteral("ID_REMITENTES"), 0, true},        {QStringLiteral("ID_CONCEPTOS"), 0, true},
        {QStringLiteral("ID_CONCEPTOS_BASE"), 0, true},    {QStringLiteral("Periodicidad"), 138, false},
        {QStringLiteral("FechaInicio"), 0, true},          {QStringLiteral("FechaFin"), 0, true},
    });
    // One record window only: the journal's entry window gives way to the periodic one.
    delete RecordForm;
    RecordForm = new TQvDBFormVencimientos(context, this);
    delete ClientDataSetMaster;
    ClientDataSetMaster = nullptr;
    BindRecordFormDataSources();
}

void TQvDBFormListVencimientos::DataSetInsert1Execute()
{
    TQvDBFormList::DataSetInsert1Execute();
}

QString TQvDBFormListVencimientos::NewKey()
{
    return TQvDBFormList::NewKey();
}
