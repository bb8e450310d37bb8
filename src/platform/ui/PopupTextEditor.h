#pragma once

#include <QLineEdit>
#include <QPointer>

class QPlainTextEdit;
class QTextEdit;

namespace parvela::ui {

// A one-line editor whose whole text is edited in a drop-down memo (a rich-text one for RTF). The drop-down opens over the
// editor (its top at the editor's top, not below it) with the given width; when it closes, its
// text becomes the editor's and the editor gets an Enter key press, as if the user had confirmed.
class PopupTextEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit PopupTextEditor(QWidget *parent = nullptr);

    void setPopupWidth(int width) { m_popupWidth = width; }
    // The text is RTF, edited formatted in the drop-down and kept as RTF.
    void setRichText(bool rich) { m_rich = rich; }
    int popupWidth() const { return m_popupWidth; }
    // The full text (a memo may hold several lines; the line shows them joined).
    QString fullText() const { return m_text; }
    void setFullText(const QString &text);

    void showPopup();
    void closePopup();
    QWidget *popup() const { return m_popup; }

signals:
    void poppedUp();
    void closedUp();

private:
    QString m_text;
    int m_popupWidth = 0;
    QPointer<QWidget> m_popup;
    QPlainTextEdit *m_memo = nullptr;
    QTextEdit *m_richMemo = nullptr;
    bool m_rich = false;
};

} // namespace parvela::ui
