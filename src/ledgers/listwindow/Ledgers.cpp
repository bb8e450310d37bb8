/*
 * Holds one LedgerDescription for each ledger (journal, third parties, concepts, accounts and
 * periodic entries), each built by its own function, plus lookups that find a description by
 * ledger, action name or class name. The list is built once, as a function-local static, on its
 * first use, so the references and pointers that the lookups return stay valid for the rest of the
 * program. Columns are GridColumn initialisers made of a name, a caption, a width and a flag. The
 * two entry ledgers share the entry and key columns and differ in the width of the date column and
 * in what follows the amount.
 */
#include "ledgers/listwindow/Ledgers.h"

#include "core/SchemaNames.h"

#include <stdexcept>

namespace {

using namespace schema;

// A column the grid keeps hidden until the person shows it.
GridColumn hidden(const QString &name, const QString &caption)
{
    // A zero width with the flag set. The entry key columns spell out the same pair by hand.
    return {name, caption, 0, true};
}

// The columns of a list of entries, up to the amount, the date column as wide as given.
QList<GridColumn> entryColumns(int dateWidth)
{
    // There are eight columns, in grid order with the key first. The journal passes 86 for the
    // date width and the periodic list passes 95.
    return {{column::EntryKey, QStringLiteral("Código"), 90, true},
            {column::Date, QStringLiteral("Fecha"), dateWidth},
            {column::AccountKey, QStringLiteral("Cuenta"), 100},
            {column::ConceptText, QStringLiteral("Concepto"), 156},
            {column::ConceptDetail, QStringLiteral("Detalle"), 183},
            {column::ThirdPartyName, QStringLiteral("Remitente"), 163},
            {column::Ticked, QStringLiteral("Punteado"), 0, true},
            {column::Amount, QStringLiteral("Importe"), 95}};
}

QList<GridColumn> entryKeyColumns()
{
    // These three key columns each have zero width and the flag set, and both entry ledgers append
    // them after their shown columns.
    return {{column::ThirdPartyKey, QStringLiteral("Cód. Remitente"), 0, true},
            {column::ConceptKey, QStringLiteral("Cód. Concepto"), 0, true},
            {column::ConceptType, QStringLiteral("Cód. base"), 0, true}};
}

LedgerDescription journal()
{
    LedgerDescription d;
    d.ledger = Ledger::Journal;
    d.className = QStringLiteral("TQvDBFormListDiario");
    d.objectName = QStringLiteral("QvDBFormListDiario");
    d.actionName = QStringLiteral("ActionListDiario");
    d.caption = QStringLiteral("Mi diario contable");
    d.table = table::Journal;
    // No initialKey is set. The journal's list window produces its own new keys through its NewKey
    // override.
    d.keyField = column::EntryKey;
    d.recordNoun = QStringLiteral("diario");
    // Saldo is no column of the table: a number that is never searched, in whose place the grid
    // shows the running balance.
    d.masterSql = QStringLiteral("SELECT DIARIO.*, CAST(NULL AS DOUBLE) AS Saldo FROM DIARIO\nORDER BY ID_DIARIO DESC\n");
    // The edit record reads the bare table, with neither the computed Saldo column nor an
    // ordering.
    d.editSql = QStringLiteral("SELECT * FROM DIARIO\n");
    // The resulting order is the entry columns with an 86-wide date, then Saldo (82 wide) directly
    // after the amount, then the key columns.
    d.columns = entryColumns(86) + QList<GridColumn>{{column::Balance, QStringLiteral("Saldo"), 82}} + entryKeyColumns();
    d.sortColumn = column::EntryKey;
    d.sortOrder = Qt::DescendingOrder;
    return d;
}

LedgerDescription periodicEntries()
{
    LedgerDescription d;
    d.ledger = Ledger::PeriodicEntries;
    d.className = QStringLiteral("TQvDBFormListVencimientos");
    d.objectName = QStringLiteral("QvDBFormListVencimientos");
    d.actionName = QStringLiteral("ActionListVencimientos");
    d.caption = QStringLiteral("Ingresos y gastos programados");
    d.table = table::PeriodicEntries;
    d.keyField = column::EntryKey;
    d.recordNoun = QStringLiteral("apunte programado");
    // This is a six-digit string key. If the key column were an integer, NewRecordKey would write
    // it back as "1".
    d.initialKey = QStringLiteral("000001");
    d.masterSql = QStringLiteral("SELECT * FROM DIARIO_PROGRAMADO\n");
    // The edit record reuses the browse query, because this table has no computed column.
    d.editSql = d.masterSql;
    // The resulting order is the entry columns with a 95-wide date, then the key columns, then the
    // periodicity and the two dates. This list has no Saldo column.
    d.columns = entryColumns(95) + entryKeyColumns()
        + QList<GridColumn>{{column::Periodicity, QStringLiteral("Periodicidad"), 138},
                            hidden(column::StartDate, QStringLiteral("Fecha de inicio")),
                            hidden(column::EndDate, QStringLiteral("Fecha de fin"))};
    return d;
}

LedgerDescription thirdParties()
{
    LedgerDescription d;
    d.ledger = Ledger::ThirdParties;
    d.className = QStringLiteral("TQvDBFormListTerceros");
    d.objectName = QStringLiteral("QvDBFormListTerceros");
    d.actionName = QStringLiteral("ActionListTerceros");
    d.caption = QStringLiteral("Comercios, proveedores y otros remitentes");
    d.table = table::ThirdParties;
    d.keyField = column::ThirdPartyKey;
    d.descriptionField = QStringLiteral("Nombre");
    d.recordNoun = QStringLiteral("apunte");
    d.initialKey = QStringLiteral("000001");
    d.masterSql = QStringLiteral("SELECT * FROM REMITENTES\n");
    d.editSql = d.masterSql;
    // The name, contact and location columns are shown. The address, the account and all the
    // hidden columns after the marker are kept out of view at first.
    d.columns = {{column::ThirdPartyKey, QStringLiteral("Código"), 77, true},
                 {QStringLiteral("Nombre"), QStringLiteral("Nombre"), 183},
                 {QStringLiteral("Direccion"), QStringLiteral("Dirección"), 210, true},
                 {QStringLiteral("Ciudad"), QStringLiteral("Ciudad"), 325, true},
                 {QStringLiteral("Contacto"), QStringLiteral("Contacto"), 150},
                 {QStringLiteral("Telefono"), QStringLiteral("Teléfono"), 127},
                 {QStringLiteral("Movil"), QStringLiteral("Móvil"), 113},
                 {QStringLiteral("Fax"), QStringLiteral("Fax"), 94},
                 {QStringLiteral("Email"), QStringLiteral("Email"), 117},
                 {QStringLiteral("Web"), QStringLiteral("Web"), 109},
                 {QStringLiteral("Observaciones"), QStringLiteral("Notas"), 120},
                 {column::AccountKey, QStringLiteral("Cuenta"), 0, true},
                 // the bank details and the habitual operation
                 hidden(QStringLiteral("CodigoPostal"), QStringLiteral("Código postal")),
                 hidden(QStringLiteral("Provincia"), QStringLiteral("Provincia")),
                 hidden(QStringLiteral("Entidad"), QStringLiteral("Entidad")),
                 hidden(QStringLiteral("NumeroCuenta"), QStringLiteral("Número de cuenta")),
                 hidden(column::ConceptKey, QStringLiteral("Cód. Concepto")),
                 hidden(column::ConceptType, QStringLiteral("Cód. base")),
                 hidden(column::ConceptText, QStringLiteral("Concepto")),
                 hidden(column::ConceptDetail, QStringLiteral("Detalle")),
                 hidden(QStringLiteral("CONCEPTOSImporte"), QStringLiteral("Importe"))};
    // With descending order on the key, the highest third-party key comes first.
    d.sortColumn = column::ThirdPartyKey;
    d.sortOrder = Qt::DescendingOrder;
    return d;
}

LedgerDescription concepts()
{
    LedgerDescription d;
    d.ledger = Ledger::Concepts;
    d.className = QStringLiteral("TQvDBFormListTipos");
    d.objectName = QStringLiteral("QvDBFormListTipos");
    d.actionName = QStringLiteral("ActionListTipos");
    d.caption = QStringLiteral("Conceptos habituales");
    d.table = table::Concepts;
    d.keyField = column::ConceptKey;
    d.descriptionField = QStringLiteral("Concepto");
    d.recordNoun = QStringLiteral("concepto");
    // This initial key is a single digit, unlike the six-digit keys of third parties and periodic
    // entries.
    d.initialKey = QStringLiteral("1");
    d.masterSql = QStringLiteral("SELECT * FROM CONCEPTOS\n");
    d.editSql = d.masterSql;
    // The concept key has zero width, so the type, the text and the detail are the columns seen at
    // first.
    d.columns = {{column::ConceptKey, QStringLiteral("Código"), 0, true},
                 {column::ConceptType, QStringLiteral("Tipo"), 83},
                 {QStringLiteral("Concepto"), QStringLiteral("Concepto"), 209},
                 {QStringLiteral("Detalle"), QStringLiteral("Detalle"), 379}};
    // The concepts are sorted by their type, descending, rather than by their key.
    d.sortColumn = column::ConceptType;
    d.sortOrder = Qt::DescendingOrder;
    return d;
}

LedgerDescription accounts()
{
    LedgerDescription d;
    d.ledger = Ledger::Accounts;
    d.className = QStringLiteral("TQvDBFormListCuentas");
    d.objectName = QStringLiteral("QvDBFormListCuentas");
    d.actionName = QStringLiteral("ActionListCuentas");
    d.caption = QStringLiteral("Cuentas");
    d.table = table::Accounts;
    d.keyField = column::AccountKey;
    d.descriptionField = QStringLiteral("Cuenta");
    d.recordNoun = QStringLiteral("Cuenta");
    d.masterSql = QStringLiteral("SELECT * FROM CUENTAS\n");
    d.editSql = d.masterSql;
    // These two columns give only a name and a caption, so their width and flag take GridColumn's
    // defaults. No sortColumn or initialKey is set, and sortOrder stays at its default of
    // ascending.
    d.columns = {{column::AccountKey, QStringLiteral("Cuenta")}, {QStringLiteral("Descripcion"), QStringLiteral("Descripción")}};
    return d;
}

} // namespace

const QList<LedgerDescription> &LedgerDescriptions()
{
    // The order of this list is the order in which LedgerDescriptions hands the descriptions out.
    // Every enumerator of Ledger has exactly one entry.
    static const QList<LedgerDescription> all = {journal(), thirdParties(), concepts(), accounts(), periodicEntries()};
    return all;
}

const LedgerDescription &DescriptionOf(Ledger ledger)
{
    // This is a linear search. The throw below is reached only for a Ledger value that lies
    // outside the five listed here.
    for (const LedgerDescription &description : LedgerDescriptions()) {
        if (description.ledger == ledger)
            return description;
    }
    throw std::logic_error("a ledger without a description");
}

const LedgerDescription *LedgerOfAction(const QString &actionName)
{
    // Returns the first description whose action name matches, or null when no description has
    // that action.
    for (const LedgerDescription &description : LedgerDescriptions()) {
        if (description.actionName == actionName)
            return &description;
    }
    return nullptr;
}

const LedgerDescription *LedgerOfClass(const QString &className)
{
    // Returns the first match by class name. Null makes CreateListWindow return no window.
    for (const LedgerDescription &description : LedgerDescriptions()) {
        if (description.className == className)
            return &description;
    }
    return nullptr;
}
