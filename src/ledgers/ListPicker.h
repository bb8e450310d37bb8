#pragma once

#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <functional>
#include <optional>

class QWidget;
class TQvDBFormList;

// Opens a new list window of the class as a modal picker over the caller (which owns it while it is
// open): a normal window of 696 x 480 in the middle of the main window, in which the person may
// search, create and edit rows and choose one. Returns the chosen row's values of the fields (by
// the names given), or nothing when the picker was closed without a choice. The picker is freed
// before this returns, whatever the outcome.
std::optional<QVariantHash> PickListRow(const QString &className, QWidget *caller, const QStringList &fields);

// Stands for the person using a picker (tests): given the open picker, returns its modal result.
// Empty: the picker's own exec().
using PickerRunner = std::function<int(TQvDBFormList &picker)>;
void SetPickerRunner(PickerRunner runner);
