#include "ledgers/catalogues/QvDBFormListTerceros.h"

#include "core/Localization.h"
#include "platform/ui/GridColumns.h"
#include "ledgers/catalogues/QvDBFormTerceros.h"

TQvDBFormListTerceros::TQvDBFormListTerceros(const WindowContext &context, QWidget *owner) : TQvDBFormList(context, owner)
{
    setObjectName(QStringLiteral("QvDBFormListTerceros"));
    MainTable = QStringLiteral("REMITENTES");
    KeyFieldName = QStringLiteral("ID_REMITENTES");
    DescriptionField = QStringLiteral("Nombre");
    RecordNoun = QStringLiteral("apunte");
    InitialKey = QStringLiteral("000001");
    OpenerActionName = QStringLiteral("ActionListTerceros");
    MasterSql = QStringLiteral("SELECT * FROM REMITENTES\n");
    EditSql = MasterSql;
    SetTitle(LocalizeText(QStringLiteral("Comercios, proveedores y otros remitentes")));
    RecordForm = new TQvDBFormTerceros(context, this);
    BindRecordFormDataSources();
    const auto hidden = [](const char *name) { return GridColumn{QString::fromLatin1(name), QString(), 0, true}; };
    SetGridColumns(cxGrid1,
                   {{QStringLiteral("ID_REMITENTES"), LocalizeText(QStringLiteral("Código")), 77, true},
                    {QStringLiteral("Nombre"), LocalizeText(QStringLiteral("Nombre")), 183},
                    {QStringLiteral("Direccion"), LocalizeText(QStringLiteral("Dirección")), 210, true},
                    {QStringLiteral("Ciudad"), LocalizeText(QStringLiteral("Ciudad")), 325, true},
                    {QStringLiteral("Contacto"), LocalizeText(QStringLiteral("Contacto")), 150},
                    {QStringLiteral("Telefono"), LocalizeText(QStringLiteral("Teléfono")), 127},
                    {QStringLiteral("Movil"), LocalizeText(QStringLiteral("Móvil")), 113},
                    {QStringLiteral("Fax"), LocalizeText(QStringLiteral("Fax")), 94},
                    {QStringLiteral("Email"), LocalizeText(QStringLiteral("Email")), 117},
                    {QStringLiteral("Web"), LocalizeText(QStringLiteral("Web")), 109},
                    {QStringLiteral("Observaciones"), LocalizeText(QStringLiteral("Notas")), 120},
                    {QStringLiteral("ID_CUENTAS"), LocalizeText(QStringLiteral("Cuenta")), 0, true},
                    hidden("CodigoPostal"), hidden("Provincia"), hidden("Entidad"), hidden("NumeroCuenta"),
                    hidden("ID_CONCEPTOS"), hidden("ID_CONCEPTOS_BASE"), hidden("CONCEPTOSConcepto"),
                    hidden("CONCEPTOSDetalle"), hidden("CONCEPTOSImporte")},
                   QStringLiteral("ID_REMITENTES"), Qt::DescendingOrder);
}
