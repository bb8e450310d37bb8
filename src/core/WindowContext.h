#pragma once

#include "platform/db/FieldBinder.h"

#include <QIcon>
#include <QSqlQuery>
#include <QString>

class QWidget;
class SettingsRow;
class TDataModuleMain;
namespace parvela::db {
class Database;
}
namespace parvela::ui {
class EditorItem;
}

// What a window is given when it is built: the company database, the settings row, the data folder
// its files go to, the main window that frames its dialogs and the shared module (look-up queries,
// button glyphs, the editor repository, the grid export, the last script answer). A list window
// hands its own to its record window and to the pickers it opens. Any of them may be missing (a
// window built alone in a test); each user says what it does without.
struct WindowContext {
    parvela::db::Database *database = nullptr;
    SettingsRow *settingsRow = nullptr;
    QString dataDir;
    QWidget *mainWindow = nullptr;
    TDataModuleMain *module = nullptr;

    // The module's pieces, or nothing without a module: a button glyph by its image number, an
    // item of the editor repository by name, and one of the look-up queries opened (an inactive
    // query).
    QIcon buttonGlyph(int index) const;
    parvela::ui::EditorItem *editorItem(const QString &name) const;
    QSqlQuery openQuery(const QString &name) const;
    // A look-up over one of the module's queries, its rows read at each reload (none without a
    // module).
    parvela::db::FieldBinder::Lookup lookup(const QString &queryName, const QString &keyColumn,
                                            const QString &listColumn) const;

    // The running program's, as the shell builds its windows with it.
    static WindowContext ofApplication();
};
