#pragma once

#include "platform/system/ProcessHook.h"

#include <QString>
#include <QVariant>

class QWidget;

// What a script reads from a list window, which the ledgers build: the value of a field in the row
// the grid stands on. The list windows install their reader when the first of them is built, so
// that a script can only ask a list window that exists.
using ListWindowValueReader = QVariant (*)(QWidget *listWindow, const QString &fieldName);

// The installed reader, null while no list window was ever built.
parvela::system::ProcessHook<ListWindowValueReader> &ListWindowValueReaderHook();
