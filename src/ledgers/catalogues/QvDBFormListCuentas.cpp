/*
 * Sets up the accounts list with its account record window. A duplicate-key refusal is worded with
 * the name the person typed.
 */
#include "ledgers/catalogues/QvDBFormListCuentas.h"

#include "core/Localization.h"
#include "ledgers/listwindow/Ledgers.h"
#include "ledgers/catalogues/QvDBFormCuentas.h"
#include "platform/db/DbError.h"

TQvDBFormListCuentas::TQvDBFormListCuentas(const WindowContext &context, QWidget *owner) : TQvDBFormList(context, owner)
{
    Describe(DescriptionOf(Ledger::Accounts));
    RecordForm = new TQvDBFormCuentas(context, this);
    BindRecordFormDataSources();
    ShowLedgerColumns();
}

QString TQvDBFormListCuentas::RegeneratedKey(const QString &)
{
    // An empty key means no replacement name is offered.
    return {};
}

QString TQvDBFormListCuentas::RefusalText(const parvela::db::DbError &error) const
{
    if (!error.isDuplicateKey())
        return TQvDBFormList::RefusalText(error);
    // %s becomes the master record's key value; every other error keeps the base text.
    return LocalizeText(QStringLiteral("Ya existe una cuenta con el nombre %s."))
        .replace(QStringLiteral("%s"), ClientDataSetMaster->value(KeyFieldName).toString());
}
