#include "platform/ui/PagedDocument.h"

#include <QPdfWriter>

namespace parvela::ui {

void writePdf(const PagedDocument &document, const QString &path, const QString &title)
{
    QPdfWriter writer(path);
    writer.setTitle(title);
    document.print(&writer);
}

} // namespace parvela::ui
