#pragma once

#include <QObject>
#include <QPointer>

class JournalBalance;
namespace parvela::db {
class BrowseSet;
}
namespace parvela::ui {
class DataGrid;
class EditorItem;
} // namespace parvela::ui

// Keeps a journal grid's Importe and Saldo columns wide enough to show the widest amount and the
// widest balance of the list on one line. Amounts are read as the rows arrive (each row once, slice
// by slice, so a long list never stalls for it); balances whenever they change. A column only
// widens, and only for a text wider than any it was widened for before, so a width the person
// chose stays until a wider amount comes.
class JournalColumnWidths : public QObject {
    Q_OBJECT
public:
    JournalColumnWidths(parvela::ui::DataGrid &grid, parvela::db::BrowseSet &set, parvela::ui::EditorItem *money,
                        QObject *parent = nullptr);
    // The balance to follow (none: the list has no running balance).
    void setBalance(JournalBalance *balance);

private:
    void forget();
    void takeRows(int firstViewRow, int lastViewRow);
    void fitAmounts();
    void fitBalances();
    void fit(const QString &column, const QStringList &texts, int &fittedWidth);

    parvela::ui::DataGrid &m_grid;
    parvela::db::BrowseSet &m_set;
    QPointer<parvela::ui::EditorItem> m_money;
    QPointer<JournalBalance> m_balance;
    bool m_haveAmounts = false;
    double m_lowestAmount = 0;
    double m_highestAmount = 0;
    int m_amountWidth = 0;    // the widest the amount column was widened for
    int m_balanceWidth = 0;   // the same for the balance column
};
