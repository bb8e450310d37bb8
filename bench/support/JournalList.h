#pragma once

// The journal's list window over a copy of a benchmark company, as the benchmarks drive it.
#include "core/DataModuleMain.h"
#include "core/QvDBForm.h"
#include "ledgers/listwindow/QvDBFormList.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "support/CompanyCopy.h"
#include "support/CompanyData.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace parvela::bench {

inline const QString JournalMasterSql = QStringLiteral("SELECT * FROM DIARIO\nORDER BY ID_DIARIO DESC\n");

// The journal as a list shows it, with a record window of one bound field that the person
// confirms at once.
class JournalList : public TQvDBFormList {
public:
    explicit JournalList(const WindowContext &context) : TQvDBFormList(context)
    {
        setObjectName(QStringLiteral("QvDBFormListDiario"));
        MainTable = QStringLiteral("DIARIO");
        KeyFieldName = QStringLiteral("ID_DIARIO");
        InitialKey = QStringLiteral("2501010001");
        MasterSql = JournalMasterSql;
        RecordForm = new TQvDBForm(context, this);
        BindRecordFormDataSources();
        SetTitle(QStringLiteral("Mi diario contable"));
        RecordFormRunner = [this](TQvDBForm &) {
            ClientDataSetMaster->setValue(QStringLiteral("CONCEPTOSConcepto"), QStringLiteral("Entrada de prueba"));
            ClientDataSetMaster->setValue(QStringLiteral("Importe"), -12.5);
            return int(QDialog::Accepted);
        };
        resize(845, 367);
    }
};

} // namespace parvela::bench
