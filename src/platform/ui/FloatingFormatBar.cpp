/*
 * Keeps one formatting bar that every attached rich-text editor shares, held in s_bar and made on
 * the first selection change in any of them. A selection change in an attached editor goes to
 * followSelection, which points the controls at that editor and then shows, moves or hides the
 * bar. A focus change away from an editor goes to editorLeft, which hides the bar unless the focus
 * went into the bar or another editor now holds the controls. The bar is a child of the editor's
 * window and is moved to another window when an editor there selects text.
 */
#include "platform/ui/FloatingFormatBar.h"

#include "platform/ui/TextFormatControls.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace parvela::ui {

namespace {

// A QPointer, so it reads null once the bar is destroyed along with its window, and the next
// selection makes a new one.
QPointer<FloatingFormatBar> s_bar;
constexpr int GapAboveMouse = 20;

QToolBar *row(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setIconSize(QSize(16, 16));
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

} // namespace

FloatingFormatBar::FloatingFormatBar(QWidget *window) : QFrame(window), m_controls(new TextFormatControls(this))
{
    setObjectName(QStringLiteral("dxBarDockControlRTF"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    QToolBar *font = row(this);
    m_controls->fontNameBox()->setFixedWidth(110);
    m_controls->fontSizeBox()->setFixedWidth(46);
    font->addWidget(m_controls->fontNameBox());
    font->addWidget(m_controls->fontSizeBox());
    font->addWidget(m_controls->colorButton());
    QToolBar *paragraph = row(this);
    paragraph->addActions(m_controls->styleActions());
    paragraph->addSeparator();
    paragraph->addActions(m_controls->alignmentActions());
    paragraph->addSeparator();
    paragraph->addAction(m_controls->bulletsAction());
    layout->addWidget(font);
    layout->addWidget(paragraph);
    adjustSize();
    hide();
}

FloatingFormatBar *FloatingFormatBar::current()
{
    return s_bar;
}

void FloatingFormatBar::attach(QTextEdit *editor)
{
    QObject::connect(editor, &QTextEdit::selectionChanged, editor, [editor] {
        if (s_bar == nullptr)
            s_bar = new FloatingFormatBar(editor->window());
        s_bar->followSelection(editor);
    });
    QObject::connect(qApp, &QApplication::focusChanged, editor, [editor](QWidget *old, QWidget *now) {
        if (s_bar != nullptr && old == editor)
            s_bar->editorLeft(editor, now);
    });
}

void FloatingFormatBar::followSelection(QTextEdit *editor)
{
    m_controls->setEditor(editor);
    const bool selected = editor->textCursor().hasSelection();
    const bool reachable = editor->isVisible() && editor->isEnabled();
    // The bar is placed only when a selection starts or the window changes, so extending a
    // selection leaves it where it is.
    if (selected && (!isVisible() || parentWidget() != editor->window())) {
        if (parentWidget() != editor->window())
            setParent(editor->window());
        const QPoint mouse = editor->window()->mapFromGlobal(QCursor::pos());
        const int top = mouse.y() - height() - GapAboveMouse;
        // A bar that would rise above the window's top is mirrored below it. For example, with the
        // mouse at y 10 and a bar 60 high, top is 10 - 60 - 20 = -70, so the bar goes to y 70.
        move(mouse.x(), top < 0 ? -top : top);
        show();
        raise();
    } else if (!selected || !reachable) {
        hide();
    }
}

void FloatingFormatBar::editorLeft(QTextEdit *editor, QWidget *newFocus)
{
    if (newFocus != nullptr && isAncestorOf(newFocus))
        return;   // the person is using the bar itself
    if (m_controls->editor() == editor)
        hide();
}

} // namespace parvela::ui
