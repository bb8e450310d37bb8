/*
 * Opens any list window as a modal picker and turns its current row into a hash from column name
 * to value. A process-wide hook can take the place of the modal loop.
 */
#include "ledgers/listwindow/ListPicker.h"

#include "core/WindowContext.h"
#include "ledgers/listwindow/ListWindowFactory.h"
#include "ledgers/listwindow/QvDBFormList.h"
#include "platform/db/BrowseSet.h"

#include <memory>

namespace {

constexpr int PickerWidth = 696;
constexpr int PickerHeight = 480;

// The middle of the main window, or of the caller's window when there is no main window.
QPoint pickerCentre(const WindowContext &context, QWidget *caller)
{
    QWidget *frame = context.mainWindow ? context.mainWindow : (caller ? caller->window() : nullptr);
    // With no frame, the picker is centred on the point (0, 0).
    return frame ? frame->frameGeometry().center() : QPoint();
}

} // namespace

parvela::system::ProcessHook<PickerRunner> &PickerRunnerHook()
{
    static parvela::system::ProcessHook<PickerRunner> hook;
    return hook;
}

std::optional<QVariantHash> PickListRow(const QString &className, const WindowContext &context, QWidget *owner)
{
    // The unique_ptr frees the window on every return path, including the early ones.
    std::unique_ptr<QWidget> window(CreateListWindow(className, context, owner));
    auto *picker = qobject_cast<TQvDBFormList *>(window.get());
    // An unknown class, or a window that is not a TQvDBFormList, gives no pick.
    if (!picker)
        return std::nullopt;
    picker->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    picker->setWindowState(Qt::WindowNoState);
    // The window is kept hidden while it is re-flagged, sized, placed and made modal. exec, or the
    // hook, shows it.
    picker->hide();
    picker->resize(PickerWidth, PickerHeight);
    QRect placed(QPoint(), picker->size());
    placed.moveCenter(pickerCentre(context, owner));
    picker->move(placed.topLeft());
    picker->setWindowModality(Qt::ApplicationModal);

    // When the hook is set, its return value replaces the modal result of exec.
    const int result = PickerRunnerHook() ? PickerRunnerHook()(*picker) : picker->exec();
    if (result != QDialog::Accepted)
        return std::nullopt;
    // A closed browse set, or one with no current row, yields -1 and therefore no pick.
    const int record = picker->browseSet()->isOpen() ? picker->browseSet()->currentRecord() : -1;
    if (record < 0)
        return std::nullopt;
    QVariantHash row;
    for (int column = 0; column < picker->browseSet()->columnCount(); ++column)
        row.insert(picker->browseSet()->columnName(column), picker->browseSet()->value(record, column));
    return row;
}
