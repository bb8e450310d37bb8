#pragma once

#include <QByteArray>
#include <QFont>
#include <QTextOption>
#include <memory>

namespace parvela::rtf {
struct RtfReadControl;
}

class QTextDocument;
class QWidget;

// A notes file read into a document of its own, off the window's thread.
struct NotesDocumentRead {
    std::unique_ptr<QTextDocument> document;   // owned by the window's thread; null when stopped
    bool whole = false;                        // false: part of the file was passed over
};

// Reads the bytes (RTF, or plain text) into a new document with the default font and text option
// of the editor that is to show it (so that taking it over does not lay it out once more for the
// editor's wrapping), on a thread of its own while the window answers; the document's layout is
// then made on the window's thread, in a turn of its own. A long read shows its progress after a
// moment, over the parent and keeping the person from anything else unless the parent is the
// notes pad itself, and the person can stop it there, or the caller through the control: then no
// document comes back.
NotesDocumentRead readNotesDocument(const QByteArray &bytes, const QFont &defaultFont, const QTextOption &textOption,
                                    QWidget *parent, bool overThePad, parvela::rtf::RtfReadControl &control);
