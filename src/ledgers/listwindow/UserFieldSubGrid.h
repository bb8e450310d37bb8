#pragma once

#include <QString>

class QWidget;

namespace parvela::db {
class RecordSet;
}

// A memo field whose values hold an XML data packet template: a small grid of rows kept as a data
// packet in the field. The template gives the columns (and any first rows); its optional
// parameters "ostrane" + column + "Visible" / "Label" hide a column or caption it. The record
// window keeps the rows in the field (its grid companions): the grid is named by the editor, its
// rows live in a set of that name plus "CDS", owned by the window. Returns the panel to place (a
// bar with 'Crear' and 'Eliminar' over the grid); throws parvela::db::DataPacketError for a
// template that is no data packet.
QWidget *BuildUserSubGrid(QWidget *recordWindow, const QString &name, const QString &field, const QString &packetTemplate);

// The template as the grid keeps it: without its "ostrane" parameters.
QString SubGridHint(const QString &packetTemplate);
