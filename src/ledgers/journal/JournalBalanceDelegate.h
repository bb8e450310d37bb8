#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class JournalBalance;
class QAbstractItemView;

// Draws the journal grid's balance column: each cell shows the running balance of its row's record
// (read from the first column's record role), right-aligned, in red when the text shows a minus
// sign; the column repaints whenever the balances change.
class JournalBalanceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    JournalBalanceDelegate(JournalBalance &balance, QObject *parent = nullptr);

    // Draws that column of the view with a new delegate (owned by the view) over the balance.
    static JournalBalanceDelegate *install(QAbstractItemView *view, int column, JournalBalance &balance);

    // The record of the row of a cell, or -1.
    static int recordOf(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QPointer<JournalBalance> m_balance;
};
