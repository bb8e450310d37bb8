#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace parvela::db {
class Database;
class RecordSet;
} // namespace parvela::db

namespace parvela::ui {
class EditorItem;
}

// Where a sub-grid's columns take their editors from: the repository items by name, and for a
// look-up column the database its SELECT runs on, with parameters from the edited row.
struct SubGridSources {
    std::function<parvela::ui::EditorItem *(const QString &name)> item;
    parvela::db::Database *database = nullptr;
    parvela::db::RecordSet *editedRow = nullptr;
};

// A memo field whose values hold an XML data packet template: a small grid of rows kept as a data
// packet in the field. The template gives the columns (and any first rows); its optional
// parameters "ostrane" + column + "Visible" / "Label" hide a column or caption it, and "Editor"
// names its cell editor: a repository item ("qvMemo" edits in a drop-down memo as wide as the
// column), or "LookupComboBox", choices from the SELECT in "EditorValues" (run with the edited
// row's fields as parameters, shown by their listed text). Without one, yes/no columns are check
// boxes and decimal columns plain numbers. The record window keeps the rows in the field (its grid
// companions): the grid is named by the editor, its rows live in a set of that name plus "CDS",
// owned by the window. Returns the panel to place (a bar with 'Crear', which appends a row, and
// 'Eliminar' over the grid); throws parvela::db::DataPacketError for a template that is no data
// packet.
QWidget *BuildUserSubGrid(QWidget *recordWindow, const QString &name, const QString &field, const QString &packetTemplate,
                          const SubGridSources &sources);

// The template as the grid keeps it: without its "ostrane" parameters.
QString SubGridHint(const QString &packetTemplate);
