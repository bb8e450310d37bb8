/*
 * Writes a paged document to a PDF through a scratch file: every page is printed onto a PDF writer
 * over the scratch device, then the file is committed, or a ShownFailure is thrown.
 */
#include "platform/ui/PagedDocument.h"

#include "platform/system/ScratchFile.h"
#include "platform/system/ShownFailure.h"

#include <QPdfWriter>
#include <stdexcept>

namespace parvela::ui {

void writePdf(const PagedDocument &document, const QString &path, const QString &title)
{
    system::ScratchFile file(path);
    if (file.isOpen()) {
        QPdfWriter writer(file.device());
        writer.setTitle(title);
        document.print(&writer);
    }
    if (!file.commit())
        throw system::ShownFailure(system::cannotWriteMessage(path, file.errorString()), {}, path);
}

} // namespace parvela::ui
