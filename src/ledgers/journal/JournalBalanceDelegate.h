#pragma once

#include "platform/ui/ShownCellDelegate.h"

#include <QPointer>

class JournalBalance;
class QAbstractItemView;

// Draws the journal grid's balance column: each cell shows the running balance of its row's record
// (read from the first column's record role), right-aligned on one line, in red when the text shows
// a minus sign; the column repaints whenever the balances change. The balance is the cell's value
// too, so a printed or exported list carries it.
class JournalBalanceDelegate : public parvela::ui::ShownCellDelegate {
    Q_OBJECT
public:
    JournalBalanceDelegate(JournalBalance &balance, QObject *parent = nullptr);

    // Draws that column of the view with a new delegate (owned by the view) over the balance.
    static JournalBalanceDelegate *install(QAbstractItemView *view, int column, JournalBalance &balance);

    // The record of the row of a cell, or -1.
    static int recordOf(const QModelIndex &index);

    QString cellText(const QModelIndex &index, const QLocale &locale) const override;
    Qt::Alignment cellAlignment(const QModelIndex &index) const override;
    QVariant cellValue(const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QPointer<JournalBalance> m_balance;
};
