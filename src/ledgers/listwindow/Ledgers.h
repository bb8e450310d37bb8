#pragma once

#include "platform/ui/GridColumns.h"

#include <QList>
#include <QString>

// The ledgers the main window opens as lists.
enum class Ledger { Journal, ThirdParties, Concepts, Accounts, PeriodicEntries };

// What names one ledger, written once and read by the ribbon (its action and caption), the list
// window factory (its class) and the list window (table, keys, queries, noun, columns).
struct LedgerDescription {
    Ledger ledger;
    QString className;          // the list window's class
    QString objectName;         // the list window's object name
    QString actionName;         // the main window's action that opens it
    QString caption;            // the list's title, in Spanish (shown translated)
    QString table;
    QString keyField;
    QString descriptionField;
    QString recordNoun;         // what one row is called in the actions' hints
    QString initialKey;         // the key of the first row of an empty table
    QString masterSql;          // the browse query
    QString editSql;            // the SELECT of the edit record
    QList<GridColumn> columns;  // the grid's first arrangement; captions in Spanish
    QString sortColumn;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};

const LedgerDescription &DescriptionOf(Ledger ledger);
const QList<LedgerDescription> &LedgerDescriptions();
// The description of the ledger that action opens, or that class shows; null for none.
const LedgerDescription *LedgerOfAction(const QString &actionName);
const LedgerDescription *LedgerOfClass(const QString &className);
