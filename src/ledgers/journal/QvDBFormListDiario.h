#pragma once

#include "ledgers/listwindow/QvDBFormList.h"
#include "platform/ui/GridColumns.h"

class JournalBalance;
struct LedgerDescription;
class JournalBalanceDelegate;
class JournalColumnWidths;
class NegativeAmountDelegate;
class TQvDBFormDiario;

// The journal: every entry of DIARIO, newest key first, each one created, changed, copied or
// deleted through its entry window. "Crear" goes on with another new entry for as long as the entry
// window closes with OK and "Crear otro apunte" ticked.
class TQvDBFormListDiario : public TQvDBFormList {
    Q_OBJECT
public:
    explicit TQvDBFormListDiario(const WindowContext &context, QWidget *owner = nullptr);

    TQvDBFormDiario *entryWindow() const;
    // The running balance of the column "Saldo" (none in a list without it).
    JournalBalance *runningBalance() const { return m_balance; }

public slots:
    void DataSetInsert1Execute() override;

protected:
    // A list of entries of another ledger (its description), with the journal's columns and window.
    TQvDBFormListDiario(const WindowContext &context, const LedgerDescription &ledger, QWidget *owner);
    // A new entry's key until its window gives it its own: the next key of today, so that an empty
    // journal has a key to hold too.
    QString NewKey() override;
    // The money columns of a journal table's view.
    void setUpJournalColumns();
    // A list of entries that are not the journal's shows no running balance.
    void removeRunningBalance();

private:
    void attachRunningBalance();
    // The grid gives its columns their delegates again whenever the rows are read anew: the amount
    // and the balance get theirs back.
    void applyColumnDelegates();

    JournalBalance *m_balance = nullptr;
    JournalBalanceDelegate *m_balanceDelegate = nullptr;
    NegativeAmountDelegate *m_amountDelegate = nullptr;
    JournalColumnWidths *m_columnWidths = nullptr;
};
