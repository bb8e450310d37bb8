/*
 * Reads the user field definitions from CAMPOS into FieldDefinition values, one per row in
 * ID_CAMPOS order, and only those of one table when a table is named.
 */
#include "core/UserFieldDefinitions.h"

#include "platform/db/Database.h"

#include <QSqlQuery>

namespace userfields {

QList<FieldDefinition> readDefinitions(parvela::db::Database &database, const QString &table)
{
    QList<FieldDefinition> fields;
    if (!database.hasTable(QStringLiteral("CAMPOS")))
        return fields;
    QString sql = QStringLiteral("SELECT ID_CAMPOS, Tabla, Campo, Tipo, Etiqueta, Clase, Componente, Deshabilitado, "
                                 "Valores FROM CAMPOS");
    QVariantList params;
    // The table name is bound as a parameter and both sides are upper-cased, so "gastos" matches a
    // Tabla of "GASTOS".
    if (!table.isEmpty()) {
        sql += QStringLiteral(" WHERE UPPER(Tabla) = UPPER(?)");
        params << table;
    }
    QSqlQuery query = database.run(sql + QStringLiteral(" ORDER BY ID_CAMPOS"), params);
    while (query.next()) {
        FieldDefinition field;
        field.id = query.value(0);
        field.table = query.value(1).toString();
        field.column = query.value(2).toString();
        field.kind = query.value(3).toString();
        field.caption = query.value(4).toString();
        field.className = query.value(5).toString();
        field.component = query.value(6).toString();
        // Deshabilitado is read as a number: any non-zero value disables the field, and a null
        // reads as 0, so the field stays enabled.
        field.disabled = query.value(7).toInt() != 0;
        field.values = query.value(8).toString();
        fields << field;
    }
    return fields;
}

} // namespace userfields
