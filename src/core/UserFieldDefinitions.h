#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace parvela::db {
class Database;
}

// The user-defined fields: each row of CAMPOS describes a column the user added to a ledger table,
// with the caption and the editor it is shown with.
namespace userfields {

// One row of CAMPOS.
struct FieldDefinition {
    QVariant id;            // ID_CAMPOS; null for a row not stored yet
    QString table;          // Tabla
    QString column;         // Campo
    QString kind;           // Tipo: "Texto", "Sí/No", "Fecha", "Número", "Imagen", "Enlace", "Memo"
    QString caption;        // Etiqueta
    QString className;      // Clase (kept, no effect)
    QString component;      // Componente (kept, no effect)
    bool disabled = false;  // Deshabilitado
    QString values;         // Valores: a list, a look-up SELECT, an editor item's name or a sub-grid template
};

// The definitions, in the order they were made; only those of one table (any letter case) when a
// table is named. A database without CAMPOS has none.
QList<FieldDefinition> readDefinitions(parvela::db::Database &database, const QString &table = QString());

} // namespace userfields
