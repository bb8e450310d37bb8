#pragma once

#include "platform/report/TemplateNode.h"

#include <functional>

namespace parvela::report {

class ReportItemObject;

// A template's dialog page as a modal Qt dialog: labels, edits, date edits, combo boxes, check
// boxes and buttons (ModalResult 1 accepts, 2 cancels) where the page places them. What the person
// entered goes into the controls' objects, so the report's script and queries read it. False when
// the dialog is cancelled. Without a widget application it takes the defaults and returns true.
bool showDialogPage(const TemplateNode &page, const std::function<ReportItemObject *(const TemplateNode &)> &objectOf);

} // namespace parvela::report
