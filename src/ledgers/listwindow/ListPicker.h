#pragma once

#include "platform/system/ProcessHook.h"

#include <QString>
#include <QVariantHash>
#include <functional>
#include <optional>

class QWidget;
class TQvDBFormList;
struct WindowContext;

// Opens a new list window of the class, built with the caller's context, as a modal picker over the
// owner (its caller, which owns it while it is open): a normal window of 696 x 480 in the middle of
// the main window, in which the
// person may search, create and edit rows and choose one. Returns the columns of the chosen row by
// name, or nothing when the picker was closed without a choice. The picker is freed before this
// returns, whatever the outcome.
std::optional<QVariantHash> PickListRow(const QString &className, const WindowContext &context, QWidget *owner);

// Stands for the person using a picker (tests): given the open picker, returns its modal result.
// Empty: the picker's own exec().
using PickerRunner = std::function<int(TQvDBFormList &picker)>;
parvela::system::ProcessHook<PickerRunner> &PickerRunnerHook();
