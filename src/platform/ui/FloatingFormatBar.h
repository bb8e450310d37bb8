#pragma once

#include <QFrame>
#include <QPointer>

class QTextEdit;

namespace parvela::ui {

class TextFormatControls;

// The small formatting bar that rich-text field editors share: two rows (font name, size and
// colour; bold, italic, underline, the alignments and bullets) shown on the editor's window next
// to the mouse while text is selected, hidden when the selection is empty or the editor is left.
class FloatingFormatBar : public QFrame {
    Q_OBJECT
public:
    // Makes the editor show the shared bar while text is selected in it.
    static void attach(QTextEdit *editor);
    // The shared bar, made when first needed (null until then).
    static FloatingFormatBar *current();

    TextFormatControls *controls() const { return m_controls; }
    // Brings the bar in line with the editor's selection: placed near the mouse when text is
    // newly selected, kept where it is while the selection goes on, hidden otherwise.
    void followSelection(QTextEdit *editor);

private:
    explicit FloatingFormatBar(QWidget *window);
    void editorLeft(QTextEdit *editor, QWidget *newFocus);

    TextFormatControls *m_controls;
};

} // namespace parvela::ui
