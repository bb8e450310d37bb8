/*
 * A line editor keeps its full text in m_text and shows it on one line. showPopup opens a popup
 * frame with a plain or rich memo filled from m_text. closePopup, called directly or queued when
 * the frame hides, copies the memo's text back, deletes the frame and sends Return to the editor.
 */
#include "platform/ui/PopupTextEditor.h"

#include "platform/rtf/RtfDocument.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace parvela::ui {

namespace {
// Closing the drop-down (a click outside, Escape) hands its text back.
class PopupFrame : public QFrame {
public:
    PopupFrame(PopupTextEditor *owner) : QFrame(owner, Qt::Popup), m_owner(owner) { setFrameShape(QFrame::Box); }

protected:
    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        // Queued so that closePopup runs after the hide has finished; the QPointer drops the call
        // once the editor is gone.
        if (m_owner)
            QMetaObject::invokeMethod(m_owner, &PopupTextEditor::closePopup, Qt::QueuedConnection);
    }

private:
    QPointer<PopupTextEditor> m_owner;
};
} // namespace

PopupTextEditor::PopupTextEditor(QWidget *parent) : QLineEdit(parent)
{
    QAction *open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(open, &QAction::triggered, this, &PopupTextEditor::showPopup);
    // Typing in the line replaces the full text with that one line, so line breaks it held are
    // lost.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { m_text = text; });
}

void PopupTextEditor::setFullText(const QString &text)
{
    m_text = text;
    QString line = text;
    // Line feeds show as spaces: "a\nb" shows as "a b", while m_text keeps the break.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setText(line);
}

void PopupTextEditor::showPopup()
{
    if (m_popup)
        return;
    auto *frame = new PopupFrame(this);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractScrollArea *editor = nullptr;
    if (m_rich) {
        m_richMemo = new QTextEdit(frame);
        m_richMemo->setTabChangesFocus(true);
        // The RTF is read as Latin-1 bytes and marked unmodified, so closing without edits keeps
        // the original RTF untouched.
        rtf::readRtf(m_text.toLatin1(), m_richMemo->document());
        m_richMemo->document()->setModified(false);
        editor = m_richMemo;
    } else {
        m_memo = new QPlainTextEdit(frame);
        m_memo->setTabChangesFocus(true);
        m_memo->setPlainText(m_text);
        editor = m_memo;
    }
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(editor);
    const QPoint below = mapToGlobal(QPoint(0, height()));
    // The frame's top is the editor's top. It is popupWidth wide, or the editor's width when that
    // is zero, and eight editor heights tall; a 22-pixel editor gives 176.
    frame->setGeometry(below.x(), below.y() - height(), m_popupWidth > 0 ? m_popupWidth : width(), 8 * height());
    m_popup = frame;
    frame->show();
    editor->setFocus();
    emit poppedUp();
}

void PopupTextEditor::closePopup()
{
    if (!m_popup)
        return;
    // m_popup is cleared first, so the queued call from the frame's own hide finds no popup and
    // returns.
    QWidget *frame = m_popup;
    m_popup = nullptr;
    if (m_richMemo != nullptr && m_richMemo->document()->isModified())
        setFullText(QString::fromLatin1(rtf::writeRtf(m_richMemo->document())));
    else if (m_memo != nullptr)
        setFullText(m_memo->toPlainText());
    m_memo = nullptr;
    m_richMemo = nullptr;
    frame->hide();
    frame->deleteLater();
    emit closedUp();
    // Sent, not posted: filters that act on the user's own key presses leave it alone.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &enter);
}

} // namespace parvela::ui
