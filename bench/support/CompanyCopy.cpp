/*
 * Copies the cached company file, current or plain, into the object's temporary folder and makes
 * the copy owner-writable. It then opens the copy and points the global DataModuleMain at its
 * module until destruction.
 */
#include "support/CompanyCopy.h"

#include "support/CompanyData.h"

#include <QFile>

namespace parvela::bench {

CompanyCopy::CompanyCopy(int entries, bool current)
{
    path = folder.filePath(QStringLiteral("DB.mdb"));
    QFile::copy(current ? sqliteCurrentCompanyFile(entries) : sqliteCompanyFile(entries), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    database = db::Database::open(db::ConnectionSpec::sqliteFile(path));
    module.setConnection(database.get());
    module.setDataDir(folder.path());
    DataModuleMain = &module;
}

CompanyCopy::~CompanyCopy()
{
    DataModuleMain = nullptr;
}

} // namespace parvela::bench
