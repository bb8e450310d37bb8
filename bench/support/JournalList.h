#pragma once

// The journal's list window over a copy of a benchmark company, as the benchmarks drive it.
#include "core/DataModuleMain.h"
#include "core/QvDBForm.h"
#include "ledgers/listwindow/QvDBFormList.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "support/CompanyData.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace parvela::bench {

inline const QString JournalMasterSql = QStringLiteral("SELECT * FROM DIARIO\nORDER BY ID_DIARIO DESC\n");

// A company file of its own for a run that writes (the cached one is never written): at the
// current schema, with the journal's text index, as the program's start leaves it; or without.
struct CompanyCopy {
    explicit CompanyCopy(int entries, bool current = true)
    {
        const QString path = folder.filePath(QStringLiteral("DB.mdb"));
        QFile::copy(current ? sqliteCurrentCompanyFile(entries) : sqliteCompanyFile(entries), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        database = db::Database::open(db::ConnectionSpec::sqliteFile(path));
        module.setConnection(database.get());
        module.setDataDir(folder.path());
        DataModuleMain = &module;
    }
    ~CompanyCopy() { DataModuleMain = nullptr; }
    QTemporaryDir folder;
    std::unique_ptr<db::Database> database;
    TDataModuleMain module;
};

// The journal as a list shows it, with a record window of one bound field that the person
// confirms at once.
class JournalList : public TQvDBFormList {
public:
    JournalList()
    {
        setObjectName(QStringLiteral("QvDBFormListDiario"));
        MainTable = QStringLiteral("DIARIO");
        KeyFieldName = QStringLiteral("ID_DIARIO");
        InitialKey = QStringLiteral("2501010001");
        MasterSql = JournalMasterSql;
        RecordForm = new TQvDBForm(this);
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
