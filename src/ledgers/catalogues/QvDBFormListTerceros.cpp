/*
 * Sets up the third-party list: its ledger description, then its record window owned by the list,
 * then the bound data sources, then its columns.
 */
#include "ledgers/catalogues/QvDBFormListTerceros.h"

#include "ledgers/listwindow/Ledgers.h"
#include "ledgers/catalogues/QvDBFormTerceros.h"

TQvDBFormListTerceros::TQvDBFormListTerceros(const WindowContext &context, QWidget *owner) : TQvDBFormList(context, owner)
{
    Describe(DescriptionOf(Ledger::ThirdParties));
    RecordForm = new TQvDBFormTerceros(context, this);
    BindRecordFormDataSources();
    ShowLedgerColumns();
}
