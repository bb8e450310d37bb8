#include "ledgers/catalogues/QvDBFormListTerceros.h"

#include "core/Localization.h"
#include "platform/ui/GridColumns.h"
#include "ledgers/catalogues/QvDBFormTerceros.h"

TQvDBFormListTerceros::TQvDBFormListTerceros(QWidget *owner) : TQvDBFormList(owner)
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
    RecordForm = new TQvDBFormTerceros(this);
    BindRecordFormDataSources();
    // Columns the grid keeps hidden until the person shows them: the bank details and the
    // habitual operation.
    const auto hidden = [](const char *name, const char *caption) {
        return GridColumn{QString::fromLatin1(name), LocalizeText(QString::fromUtf8(caption)), 0, true};
    };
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
                    hidden("CodigoPostal", "Código postal"), hidden("Provincia", "Provincia"),
                    hidden("Entidad", "Entidad"), hidden("NumeroCuenta", "Número de cuenta"),
                    hidden("ID_CONCEPTOS", "Cód. Concepto"), hidden("ID_CONCEPTOS_BASE", "Cód. base"),
                    hidden("CONCEPTOSConcepto", "Concepto"), hidden("CONCEPTOSDetalle", "Detalle"),
                    hidden("CONCEPTOSImporte", "Importe")},
                   QStringLiteral("ID_REMITENTES"), Qt::DescendingOrder);
}
