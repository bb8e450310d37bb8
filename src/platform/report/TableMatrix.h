#pragma once

#include "platform/report/ReportPainter.h"

#include <QString>
#include <vector>

namespace parvela::report {

class PreparedReport;

// The texts of a prepared report arranged in rows and columns, the step every table export shares:
// the left and right edges of the texts become the column edges, texts starting at the same height
// on a page share a row. A text spans the columns between its edges.
struct TableCell {
    int column = 0;
    int span = 1;
    QString text;
    int style = 0;
    int alignment = 0;
    bool number = false;  // the text is a number value as the report formatted it
};

struct TableRow {
    int page = 0;
    std::vector<TableCell> cells;  // by column
};

struct TableMatrix {
    std::vector<double> columnEdges;  // pixels at 96 per inch, ascending
    std::vector<TableRow> rows;
    int columnCount() const { return columnEdges.size() < 2 ? 1 : int(columnEdges.size()) - 1; }
};

// The progress is called before each page; when it stops the work the matrix is left unfinished.
TableMatrix buildTableMatrix(const PreparedReport &report, const PageProgress &progress = {});

} // namespace parvela::report
