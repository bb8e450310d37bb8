#pragma once

#include "platform/db/TextIndexFill.h"

#include <QString>
#include <QStringList>

// A trigram index of a table's text columns (an FTS5 table on SQLite whose rowid is the table's
// rowid, kept in step by triggers; data/upgrades makes it, the program fills it after it starts). A search whose every condition it can
// answer reads only the rows it names for the text's pieces of three characters or more, and
// checks those rows with its own conditions, so the result is the same as without it.
struct TextIndex {
    QString table;        // the table searched
    QString indexTable;   // the FTS5 table
    QStringList columns;  // the text columns it holds
    QString view;         // the view of (Fila, Texto) it reads the table's rows through

    bool isValid() const { return !indexTable.isEmpty(); }
    bool holds(const QString &column) const { return columns.contains(column, Qt::CaseInsensitive); }

    // The index built for a table, whether or not the database has it yet; none for other tables.
    static TextIndex forTable(const QString &table);
    // What filling it reads.
    parvela::db::TextIndexSource source() const;
    // The one table a browse SQL reads ("SELECT ... FROM T" without joins), or empty.
    static QString tableOf(const QString &sql);
    // The browse SQL reading the table's rows in the order the index names them, newest row first,
    // for a full-text query bound as its first value: the index drives, so the first rows come at
    // once however many follow. "SELECT *" keeps the table's columns only.
    QString drivenSql(const QString &sql, const QString &quotedTable, const QString &quotedIndex) const;
};
