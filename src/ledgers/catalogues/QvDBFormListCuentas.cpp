#include "ledgers/catalogues/QvDBFormListCuentas.h"

#include "core/Localization.h"
#include "platform/ui/GridColumns.h"
#include "ledgers/catalogues/QvDBFormCuentas.h"
#include "platform/db/DbError.h"

TQvDBFormListCuentas::TQvDBFormListCuentas(const WindowContext &context, QWidget *owner) : TQvDBFormList(context, owner)
{
    setObjectName(QStringLiteral("QvDBFormListCuentas"));
    MainTable = QStringLiteral("CUENTAS");
    KeyFieldName = QStringLiteral("ID_CUENTAS");
    DescriptionField = QStringLiteral("Cuenta");
    RecordNoun = QStringLiteral("Cuenta");
    InitialKey = QString();
    OpenerActionName = QStringLiteral("ActionListCuentas");
    MasterSql = QStringLiteral("SELECT * FROM CUENTAS\n");
    EditSql = MasterSql;
    SetTitle(LocalizeText(QStringLiteral("Cuentas")));
    RecordForm = new TQvDBFormCuentas(context, this);
    BindRecordFormDataSources();
    SetGridColumns(cxGrid1, {{QStringLiteral("ID_CUENTAS"), LocalizeText(QStringLiteral("Cuenta"))},
                             {QStringLiteral("Descripcion"), LocalizeText(QStringLiteral("Descripción"))}});
}

QString TQvDBFormListCuentas::RegeneratedKey(const QString &)
{
    return {};
}

QString TQvDBFormListCuentas::RefusalText(const parvela::db::DbError &error) const
{
    if (!error.isDuplicateKey())
        return TQvDBFormList::RefusalText(error);
    return LocalizeText(QStringLiteral("Ya existe una cuenta con el nombre %s."))
        .replace(QStringLiteral("%s"), ClientDataSetMaster->value(KeyFieldName).toString());
}
