#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

// The template's script in a code editor: key words, texts, numbers and comments coloured; "Compilar"
// checks it with the script interpreter and shows a compile error at its line.
class ReportScriptEditor : public QWidget {
    Q_OBJECT
public:
    explicit ReportScriptEditor(QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    // Compiles the text; true when it compiles. On an error the line is marked, the cursor put
    // on it and the message shown under the editor.
    bool compile();
    // The line (from 1) of the last compile error; 0 when there is none.
    int errorLine() const { return m_errorLine; }

private:
    QPlainTextEdit *m_editor;
    QLabel *m_message;
    int m_errorLine = 0;
};
