/*
 * Reuses the journal's list window for periodic entries: no running balance, the periodic record
 * window in place of the journal's, and no master data set.
 */
#include "ledgers/periodic/QvDBFormListVencimientos.h"

#include "ledgers/listwindow/Ledgers.h"
#include "ledgers/periodic/QvDBFormVencimientos.h"
#include "platform/ui/DataGrid.h"

TQvDBFormListVencimientos::TQvDBFormListVencimientos(const WindowContext &context, QWidget *owner)
    : TQvDBFormListDiario(context, DescriptionOf(Ledger::PeriodicEntries), owner)
{
    removeRunningBalance();
    // One record window only: the journal's entry window gives way to the periodic one.
    delete RecordForm;
    RecordForm = new TQvDBFormVencimientos(context, this);
    delete ClientDataSetMaster;
    ClientDataSetMaster = nullptr;
    BindRecordFormDataSources();
}

// Goes past the journal list's insert straight to the base list's.
void TQvDBFormListVencimientos::DataSetInsert1Execute()
{
    TQvDBFormList::DataSetInsert1Execute();
}

QString TQvDBFormListVencimientos::NewKey()
{
    return TQvDBFormList::NewKey();
}
