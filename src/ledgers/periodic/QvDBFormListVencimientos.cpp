#include "ledgers/periodic/QvDBFormListVencimientos.h"

#include "core/Localization.h"
#include "ledgers/periodic/QvDBFormVencimientos.h"
#include "platform/ui/DataGrid.h"

TQvDBFormListVencimientos::TQvDBFormListVencimientos(QWidget *owner) : TQvDBFormListDiario(owner)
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
    QList<GridColumn> columns = JournalColumns(95, false);
    columns.append({QStringLiteral("Periodicidad"), LocalizeText(QStringLiteral("Periodicidad")), 138});
    columns.append({QStringLiteral("FechaInicio"), LocalizeText(QStringLiteral("Fecha de inicio")), 0, true});
    columns.append({QStringLiteral("FechaFin"), LocalizeText(QStringLiteral("Fecha de fin")), 0, true});
    SetGridColumns(cxGrid1, columns);
    // One record window only: the journal's entry window gives way to the periodic one.
    delete RecordForm;
    RecordForm = new TQvDBFormVencimientos(this);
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
