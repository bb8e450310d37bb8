#include "tools/NotesDocumentRead.h"

#include "core/Localization.h"
#include "platform/rtf/RtfDocument.h"
#include "platform/ui/WorkWhileAnswering.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextDocument>
#include <QThread>

namespace {

// A file read in less than this shows no progress window.
constexpr int ShowAfterMs = 400;

} // namespace

NotesDocumentRead readNotesDocument(const QByteArray &bytes, const QFont &defaultFont, const QTextOption &textOption,
                                    QWidget *parent, bool overThePad, parvela::rtf::RtfReadControl &control)
{
    NotesDocumentRead read;
    QThread *windowThread = QCoreApplication::instance()->thread();
    const parvela::ui::WorkProgressWindow window{QStringLiteral("NotesReadProgress"), LocalizeText(QStringLiteral("Notas")),
                                               LocalizeText(QStringLiteral("Leyendo el archivo...")),
                                               LocalizeText(QStringLiteral("Deteniendo la lectura...")),
                                               overThePad ? Qt::NonModal : Qt::ApplicationModal};
    // The document is made, filled and handed over by the reading thread: no other thread sees it
    // before it belongs to the window's thread.
    parvela::ui::runWhileAnswering(
        [&] {
            auto document = std::make_unique<QTextDocument>();
            document->setDefaultFont(defaultFont);
            document->setDefaultTextOption(textOption);
            read.whole = parvela::rtf::readRtf(bytes, document.get(), &control);
            document->moveToThread(windowThread);
            read.document = std::move(document);
        },
        window, [&control] { control.stop = true; },
        [&control, total = bytes.size()] { return total > 0 ? int(control.bytesRead * 1000 / total) : -1; }, parent,
        ShowAfterMs);
    if (read.document && !control.stop) {
        // Making the layout goes through every paragraph: it is made here, where it is to shape
        // the text, and the event loop turns once more before the editor takes the document over,
        // the person's input let through as during the read (kept back where that was modal).
        read.document->documentLayout();
        QCoreApplication::processEvents(overThePad ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    if (control.stop)
        read.document.reset();
    return read;
}
