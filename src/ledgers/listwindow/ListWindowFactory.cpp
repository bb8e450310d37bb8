#include "ledgers/listwindow/ListWindowFactory.h"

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
    return [](const WindowContext &context, QWidget *owner) -> QWidget * { return new List(context, owner); };
}

// One line per list window class.
const QHash<QString, ListMaker> &listMakers()
{
    static const QHash<QString, ListMaker> makers = {
        {QStringLiteral("TQvDBFormListCuentas"), maker<TQvDBFormListCuentas>()},
        {QStringLiteral("TQvDBFormListTerceros"), maker<TQvDBFormListTerceros>()},
        {QStringLiteral("TQvDBFormListTipos"), maker<TQvDBFormListTipos>()},
        {QStringLiteral("TQvDBFormListDiario"), maker<TQvDBFormListDiario>()},
        {QStringLiteral("TQvDBFormListVencimientos"), maker<TQvDBFormListVencimientos>()},
    };
    return makers;
}

} // namespace

QWidget *CreateListWindow(const QString &className, const WindowContext &context, QWidget *owner)
{
    const ListMaker make = listMakers().value(className);
    return make ? make(context, owner) : nullptr;
}
