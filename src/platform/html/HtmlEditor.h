#pragma once

#include <QString>
#include <optional>

namespace parvela::html {

// What the table tools read and write of the table under the caret. Colours are "#RRGGBB" texts,
// empty when the table has none; width is "75%" or a number of pixels.
struct TableProperties {
    QString width;
    QString height;
    QString backgroundColor;
    QString borderColor;
    int cellPadding = 0;
    int cellSpacing = 0;
    int border = 0;
};

// The operations a mail composer performs on the HTML document it edits, named by the editing
// commands of the web's design mode: "Bold", "Italic", "Underline", "StrikeThrough",
// "InsertUnorderedList", "InsertOrderedList", "JustifyLeft", "JustifyCenter", "JustifyRight",
// "Indent", "Outdent", "InsertHorizontalRule", "Copy", "Cut", "Paste", "Delete", "SelectAll",
// "Undo", "Redo", and with a value "FontName", "FontSize" ("1" to "7"), "ForeColor" and
// "BackColor" ("RRGGBB"), "CreateLink" (the address) and "InsertImage" (a picture file).
class HtmlEditor {
public:
    virtual ~HtmlEditor() = default;

    virtual void execCommand(const QString &command, const QString &value = {}) = 0;
    // Whether a state command ("Bold", "JustifyCenter", ...) holds at the caret.
    virtual bool queryState(const QString &command) const = 0;
    // The value at the caret of "FontName", "FontSize" ("1" to "7"), "ForeColor" and "BackColor"
    // (a colour value in decimal); empty when there is none.
    virtual QString queryValue(const QString &command) const = 0;

    // Replaces the document; the text is read as UTF-8 whatever its META tags say.
    virtual void loadHtml(const QString &html) = 0;
    // The document as HTML, with an <html> root and the pictures' sources as they were given.
    virtual QString html() const = 0;
    virtual void focus() = 0;
    // Pastes the markup at the caret, replacing the selection; false when nothing could be pasted.
    virtual bool insertHtmlAtSelection(const QString &html) = 0;

    // Selects the next occurrence of the text after the caret, starting again at the top when
    // the end is reached; false when the document has none.
    virtual bool findText(const QString &text, bool matchCase) = 0;
    // Replaces every occurrence, as one step to undo; how many were replaced.
    virtual int replaceAll(const QString &text, const QString &replacement, bool matchCase) = 0;

    // The innermost table under the caret, and the tools that work on it; without a table they do
    // nothing. Positions: 0 above or left of the caret's cell, 1 below or right.
    virtual bool hasSelectedTable() const = 0;
    virtual void deleteTable() = 0;
    virtual void deleteTableRow() = 0;
    virtual void deleteTableColumn() = 0;
    virtual void insertTableRow(int position) = 0;
    virtual void insertTableColumn(int position) = 0;
    virtual std::optional<TableProperties> tableProperties() const = 0;
    virtual void setTableProperties(const TableProperties &properties) = 0;
};

} // namespace parvela::html
