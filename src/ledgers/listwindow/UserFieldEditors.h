#pragma once

#include "core/UserFieldDefinitions.h"

#include <QString>
#include <QVariantList>

class TQvDBFormList;
class QWidget;

namespace parvela::db {
class Database;
class RecordSet;
} // namespace parvela::db

namespace parvela::ui {
class LayoutControl;
}

// The columns the user added to a ledger table, in its list window and record window: captions
// and cell editors in the list grid (the search dialog offers them by those captions), and one
// editor per column in the record window, bound to the edited record and placed in its layout
// (where a stored layout may move it like any other item).

// Captions and cell editors of the list grid's user-defined columns.
void ApplyCustomFieldsToGrid(TQvDBFormList &list);

// One editor per user-defined field of the table, bound to the record, in a group of its own
// appended to the layout (an item "Layout" + table + column). A disabled field's editor is
// read-only. A look-up whose SQL is not a single SELECT gets no rows and a message.
void BuildCustomFieldEditors(TQvDBFormList &list, const QString &table, parvela::db::RecordSet &record,
                             parvela::ui::LayoutControl &layout);

// A look-up's SQL made ready to run read-only: one SELECT, its ":Name" parameters turned into
// positional ones (names in order in parameterNames). Empty when it is anything but one SELECT.
QString ReadOnlyLookupSql(const QString &sql, QStringList *parameterNames);
