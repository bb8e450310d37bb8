#pragma once

#include "platform/ui/GridExport.h"

#include <QString>
#include <functional>

class QAbstractItemView;
class QWidget;

// The export of a grid to a file the user names: the save dialog's four formats, the extension of
// the chosen format put on the name before the overwrite question is asked, and the whole grid
// written. The dialog remembers the last name and format for the next export.
class GridExportDialog {
public:
    // The save dialog: gets the title, the filters, the name and format index (1-based) to offer,
    // and gives back the chosen ones; false when cancelled.
    using AskFile = std::function<bool(QWidget *parent, const QString &title, const QStringList &filters,
                                       QString &fileName, int &filterIndex)>;

    GridExportDialog();
    void setAskFile(AskFile ask) { m_askFile = std::move(ask); }

    // Returns the file written, or "" when nothing was (cancelled, refused overwrite, unknown format).
    QString exportGrid(QAbstractItemView *grid);

    static QString withExtension(const QString &fileName, const QString &extension);

private:
    AskFile m_askFile;
    QString m_fileName;
    int m_filterIndex = 1;
};
