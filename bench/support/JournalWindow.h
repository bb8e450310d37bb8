#pragma once

// The journal's list window as a person opens it from "Mi diario contable": the real window class
// with its ledger description, first sort (newest key first), running balance and money formats,
// over a copy of a benchmark company. Its entry window is confirmed at once with a concept and an
// amount, as a person would fill it.
#include "core/DataModuleMain.h"
#include "core/QvDBForm.h"
#include "core/SettingsAccess.h"
#include "ledgers/journal/QvDBFormListDiario.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "support/CompanyCopy.h"
#include "support/CompanyData.h"

#include <QDialog>

namespace parvela::bench {

// The settings row as delivered for the journal, every row shown ("VerTodos"), while the result
// lives; or, given a switch, as the switch says at each reading.
inline auto showEveryRow(const bool *showAll = nullptr)
{
    return SettingsSourceHook().replaceFor([showAll](const QString &column) {
        return column == QLatin1String("VerTodos") ? QVariant(!showAll || *showAll) : QVariant();
    });
}

// The statement the journal window runs for every entry (its ledger description's).
inline const QString JournalMasterSql =
    QStringLiteral("SELECT DIARIO.*, CAST(NULL AS DOUBLE) AS Saldo FROM DIARIO\nORDER BY ID_DIARIO DESC\n");

class JournalWindow : public TQvDBFormListDiario {
public:
    explicit JournalWindow(const WindowContext &context) : TQvDBFormListDiario(context)
    {
        RecordFormRunner = [this](TQvDBForm &) {
            editRecord()->setValue(QStringLiteral("CONCEPTOSConcepto"), QStringLiteral("Entrada de prueba"));
            editRecord()->setValue(QStringLiteral("Importe"), -12.5);
            return int(QDialog::Accepted);
        };
        resize(845, 367);
    }
};

} // namespace parvela::bench
