/*
 * Exports a grid through the replaceable m_askFile (askWithFileDialog by default) and keeps the
 * answered name and 1-based filter index for the next call. The index picks a GridExportFormat
 * from FormatsByFilter; that format's extension is forced onto the name, the user is asked before
 * an existing file is replaced, and the grid's read data is written to the result.
 */
#include "core/GridExportDialog.h"

#include "core/Localization.h"
#include "core/MessageDialogs.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>

using parvela::ui::GridExportFormat;

namespace {

// In the order of the filter list in exportGrid: filter index i, counted from 1, picks entry i -
// 1.
const GridExportFormat FormatsByFilter[] = {GridExportFormat::Spreadsheet, GridExportFormat::Html,
                                            GridExportFormat::Text, GridExportFormat::Xml};

bool askWithFileDialog(QWidget *parent, const QString &title, const QStringList &filters, QString &fileName,
                       int &filterIndex)
{
    QFileDialog dialog(parent, title, fileName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The overwrite question comes once the format's extension is on the name.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    // An index outside 1..filters.size() leaves the dialog on its default filter.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(filterIndex - 1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    // indexOf gives -1 for a filter not in the list, so the index becomes 0, which exportGrid
    // rejects.
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

} // namespace

GridExportDialog::GridExportDialog() : m_askFile(askWithFileDialog) {}

QString GridExportDialog::withExtension(const QString &fileName, const QString &extension)
{
    const QFileInfo info(fileName);
    // Only the last suffix is replaced: "archive.tar.gz" with "xlsx" gives "archive.tar.xlsx", and
    // "report" gives "report.xlsx".
    const QString base = info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - info.suffix().size() - 1);
    return base + QLatin1Char('.') + extension;
}

QString GridExportDialog::exportGrid(QAbstractItemView *grid)
{
    const QStringList filters = {QStringLiteral("MS Excel (*.xlsx)"), QStringLiteral("HTML (*.html)"),
                                 LocalizeText(QStringLiteral("Texto")) + QStringLiteral(" (*.txt)"),
                                 QStringLiteral("XML (*.xml)")};
    QString fileName = m_fileName;
    int filterIndex = m_filterIndex;
    if (!m_askFile(grid, LocalizeText(QStringLiteral("Exportar datos")), filters, fileName, filterIndex))
        return {};
    // Stored before the index is checked, so even an index that is then rejected is offered next
    // time.
    m_fileName = fileName;
    m_filterIndex = filterIndex;
    if (filterIndex < 1 || filterIndex > 4)
        return {};
    const GridExportFormat format = FormatsByFilter[filterIndex - 1];
    const QString target = withExtension(fileName, parvela::ui::gridExportExtension(format));
    if (QFileInfo::exists(target)
        && ShowMessageDlg(LocalizeText(QStringLiteral("El archivo %1 ya existe. ¿Desea reemplazarlo?")).arg(target),
                          QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return {};
    parvela::ui::writeGrid(parvela::ui::readGrid(grid), target, format);
    return target;
}
