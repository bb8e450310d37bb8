#pragma once

#include "ledgers/journal/KeyOrderedTotals.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

namespace parvela::db {
class BrowseSet;
}
namespace parvela::ui {
class EditorItem;
}

// The journal list's running balance (its column "Saldo"): the balance of an entry is the total of
// the Importe of the entries the view holds (after its filter, every row loaded) whose ID_DIARIO
// is less than or equal to its own in ordinal order, whatever order the grid shows them in; a null
// Importe adds nothing. The totals are kept in key order and follow the mirrored inserts, changes
// and removals of the browse set. A load is followed as its rows arrive, so the balances are there
// when its last row is; a new filter or a column shown again drops them, and they are made again at
// the first balance asked for after the set has finished loading and filtering (a filter in
// slices is not followed: its balances are counted over the key order kept when it ends). The key order they were made in
// is kept for as long as the set's records stay the same: making them again after a filter or with
// the column shown again is then one pass over it, with no sort. While the column is hidden nothing
// is computed or followed; the key order and the room of the totals stay until the set is reset.
class JournalBalance : public QObject {
    Q_OBJECT
public:
    // The balances are written with the money-total item's display format and decimals.
    JournalBalance(parvela::db::BrowseSet &set, parvela::ui::EditorItem *moneyTotal, QObject *parent = nullptr);

    void setColumnVisible(bool visible);
    bool isColumnVisible() const { return m_visible; }

    // The balance of a record of the view, rounded to the item's decimals (a zero is never
    // negative); none while the column is hidden, the set is loading or the record is not shown.
    std::optional<double> value(int record);
    // The balance as the cell shows it; empty when there is no value.
    QString text(int record);
    // The texts of the lowest and the highest balance of the view (the widest balance is one of
    // them); none while there are no balances. One pass over the balances.
    QStringList extremeTexts();
    // A balance cell is drawn in red when its text shows a minus sign.
    static bool isShownRed(const QString &text) { return text.contains(QLatin1Char('-')); }

signals:
    // Any balance shown may have changed (a mirrored row, the end of a load): repaint the column.
    void balancesChanged();

private:
    bool ensureBuilt();
    bool countAgain();
    void buildKeyOrder();
    QString shownText(double balance) const;
    bool findColumns();
    void drop();
    void startAgain();
    void startWithTheLoad();
    void followTheLoad(int firstViewRow, int lastViewRow);
    KeyOrderedTotals::Item itemOf(int record) const;
    void rowsInserted(int firstViewRow, int lastViewRow);
    void rowsAboutToBeRemoved(int firstViewRow, int lastViewRow);
    void rowChanged(int viewRow);

    parvela::db::BrowseSet &m_set;
    QPointer<parvela::ui::EditorItem> m_moneyTotal;
    KeyOrderedTotals m_totals;
    // The set's data generation the key order of the totals belongs to, while it is kept.
    std::optional<quint64> m_keyOrderGeneration;
    bool m_built = false;
    bool m_visible = true;
    int m_keyColumn = -1;
    int m_amountColumn = -1;
};
