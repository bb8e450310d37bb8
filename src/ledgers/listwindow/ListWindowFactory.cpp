/*
 * Turns a list window's class name into a new window. The name is found among the ledger
 * descriptions, and that description's ledger selects a maker from a static table. The maker
 * constructs that ledger's list window with the caller's context and owner.
 */
#include "ledgers/listwindow/ListWindowFactory.h"

#include "ledgers/listwindow/Ledgers.h"

#include "ledgers/catalogues/QvDBFormListCuentas.h"
#include "ledgers/journal/QvDBFormListDiario.h"
#include "ledgers/catalogues/QvDBFormListTerceros.h"
#include "ledgers/catalogues/QvDBFormListTipos.h"
#include "ledgers/periodic/QvDBFormListVencimientos.h"

#include <QHash>
#include <functional>

namespace {

using ListMaker = std::function<QWidget *(const WindowContext &context, QWidget *owner)>;

template <class List>
ListMaker maker()
{
    // Each maker is a stateless lambda that constructs one concrete list class.
    return [](const WindowContext &context, QWidget *owner) -> QWidget * { return new List(context, owner); };
}

// One line per ledger: the class of its list window.
const QHash<Ledger, ListMaker> &listMakers()
{
    static const QHash<Ledger, ListMaker> makers = {
        {Ledger::Accounts, maker<TQvDBFormListCuentas>()},
        {Ledger::ThirdParties, maker<TQvDBFormListTerceros>()},
        {Ledger::Concepts, maker<TQvDBFormListTipos>()},
        {Ledger::Journal, maker<TQvDBFormListDiario>()},
        {Ledger::PeriodicEntries, maker<TQvDBFormListVencimientos>()},
    };
    return makers;
}

} // namespace

QWidget *CreateListWindow(const QString &className, const WindowContext &context, QWidget *owner)
{
    const LedgerDescription *ledger = LedgerOfClass(className);
    // An unknown class, or a ledger without a maker, gives an empty function, and the call then
    // returns nullptr.
    const ListMaker make = ledger ? listMakers().value(ledger->ledger) : ListMaker();
    return make ? make(context, owner) : nullptr;
}
