#pragma once

#include "platform/report/TemplateXml.h"

namespace parvela::bench {

// The delivered journal report template in Spanish, its text marks resolved as the build resolves
// them.
report::TemplateNode journalTemplate();

} // namespace parvela::bench
