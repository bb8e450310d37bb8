#pragma once

#include <QString>
#include <QTextCursor>

class QTextDocument;

// Finding and replacing text in a document, as the notes pad's find and replace dialogs do.
struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

// The next occurrence after the selection (from the caret when nothing is selected), going on from
// the start of the text when the end is reached; a null cursor when the text does not occur.
QTextCursor FindNextText(const QTextDocument *document, const QTextCursor &selection, const QString &text,
                         FindOptions options);

// Replaces the selection with the replacement when it is the search text (ignoring case unless
// asked); returns whether it was replaced.
bool ReplaceSelectedText(QTextCursor &selection, const QString &text, const QString &replacement, FindOptions options);

// Replaces every occurrence, from the start to the end, in one undo step; a replacement that holds
// the search text is not searched again. Returns how many were replaced.
int ReplaceAllText(QTextDocument *document, const QString &text, const QString &replacement, FindOptions options);
