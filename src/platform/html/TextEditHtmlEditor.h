/*
 * Declares the HtmlEditor that works on one QTextEdit. It keeps the widget pointer given to its
 * constructor, and every override acts on that widget's cursor and document, so the widget must
 * stay alive while the editor is used. Public static helpers convert between HTML font sizes and
 * points, and the private helpers carry out the commands that take several steps.
 */
#pragma once

#include "platform/html/HtmlEditor.h"

class QTextEdit;
class QTextTable;

namespace parvela::html {

// The HTML operations on a QTextEdit and its QTextDocument.
class TextEditHtmlEditor : public HtmlEditor {
public:
    explicit TextEditHtmlEditor(QTextEdit *editor) : m_editor(editor) {}

    void execCommand(const QString &command, const QString &value = {}) override;
    bool queryState(const QString &command) const override;
    QString queryValue(const QString &command) const override;
    void loadHtml(const QString &html) override;
    QString html() const override;
    void focus() override;
    bool insertHtmlAtSelection(const QString &html) override;
    bool findText(const QString &text, bool matchCase) override;
    int replaceAll(const QString &text, const QString &replacement, bool matchCase) override;
    bool hasSelectedTable() const override;
    void deleteTable() override;
    void deleteTableRow() override;
    void deleteTableColumn() override;
    void insertTableRow(int position) override;
    void insertTableColumn(int position) override;
    std::optional<TableProperties> tableProperties() const override;
    void setTableProperties(const TableProperties &properties) override;

    // The point sizes of the seven HTML font sizes.
    static double pointSizeOf(int htmlSize);
    // The nearest HTML size, from 1 to 7, for a point size.
    static int htmlSizeOf(double pointSize);

private:
    QTextTable *table() const;
    void toggleCharFormat(const QString &command);
    // style is a QTextListFormat::Style value.
    void toggleList(int style);
    void indent(int step);
    void insertImage(const QString &file);
    void createLink(const QString &address);

    QTextEdit *m_editor;
};

} // namespace parvela::html
