/*
 * Carries out the find and replace that the notes pad's dialogs ask for on a QTextDocument. The
 * two options become the document's find flags, and a search goes on from the selection and wraps
 * to the start. A single replacement checks the selection first, and replacing all moves forward
 * past each replacement inside one edit block.
 */
#include "tools/NotesFind.h"

#include <QTextDocument>

namespace {

QTextDocument::FindFlags flagsOf(FindOptions options)
{
    QTextDocument::FindFlags flags;
    if (options.matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options.wholeWord)
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

} // namespace

QTextCursor FindNextText(const QTextDocument *document, const QTextCursor &selection, const QString &text,
                         FindOptions options)
{
    if (text.isEmpty())
        return {};
    const int from = selection.hasSelection() ? selection.selectionEnd() : selection.position();
    QTextCursor found = document->find(text, from, flagsOf(options));
    // When nothing is found after the caret, the search starts again at 0; a search that already
    // began at 0 covered the whole text and is not repeated.
    if (found.isNull() && from > 0)
        found = document->find(text, 0, flagsOf(options));
    return found;
}

bool ReplaceSelectedText(QTextCursor &selection, const QString &text, const QString &replacement, FindOptions options)
{
    if (!selection.hasSelection() || text.isEmpty())
        return false;
    const Qt::CaseSensitivity sensitivity = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (selection.selectedText().compare(text, sensitivity) != 0)
        return false;
    selection.insertText(replacement);
    return true;
}

int ReplaceAllText(QTextDocument *document, const QString &text, const QString &replacement, FindOptions options)
{
    if (text.isEmpty())
        return 0;
    int count = 0;
    QTextCursor edit(document);
    edit.beginEditBlock();
    int from = 0;
    for (QTextCursor found = document->find(text, from, flagsOf(options)); !found.isNull();
         found = document->find(text, from, flagsOf(options))) {
        found.insertText(replacement);
        // After insertText the cursor sits at the end of the replacement, so replacing "a" with
        // "aa" in "a" counts one and ends.
        from = found.position();
        ++count;
    }
    edit.endEditBlock();
    return count;
}
