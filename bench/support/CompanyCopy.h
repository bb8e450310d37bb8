#pragma once

#include "core/DataModuleMain.h"
#include "core/WindowContext.h"
#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <memory>

namespace parvela::bench {

// A company file of its own for a run that writes (the cached one is never written): at the
// current schema, with the journal's text index, as the program's start leaves it; or without.
// Open and served to the windows through the data module, in a data folder of its own.
struct CompanyCopy {
    explicit CompanyCopy(int entries, bool current = true);
    ~CompanyCopy();
    // What the windows of a run are built with.
    WindowContext context() { return {database.get(), nullptr, folder.path(), nullptr, &module}; }
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<db::Database> database;
    TDataModuleMain module;
};

} // namespace parvela::bench
