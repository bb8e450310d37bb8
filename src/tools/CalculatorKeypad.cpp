/*
 * Turns button clicks and key presses into CalculatorEngine keys and shows the engine's state in a
 * linked line edit. A fixed table places each button in a grid cell. Every click and every mapped
 * key press goes through press, which hands the key to the engine and then calls refresh. Buttons
 * never take the focus, so the keypad itself keeps receiving the keyboard. Until setEdit links an
 * edit, presses still change the engine but nothing is shown.
 */
#include "tools/CalculatorKeypad.h"

#include "core/Localization.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

using Key = CalculatorEngine::Key;

// One button: its caption (UTF-8 text, replaced by the locale's separator for Point), the key it
// presses, and its grid cell with the number of columns it spans. In row 0, Back spans columns 1–2
// and C spans 4–5, which leaves column 0 empty.
struct ButtonSpec {
    const char *caption;
    Key key;
    int row, column, columnSpan;
};

// The layout of the component library's calculator: Back (an arrow, as on desk calculators, so
// that it reads the same in every language), CE and C above, then memory keys, digits and operators.
const ButtonSpec Buttons[] = {
    {"\u2190", CalculatorEngine::Back, 0, 1, 2}, {"CE", CalculatorEngine::ClearEntry, 0, 3, 1}, {"C", CalculatorEngine::Clear, 0, 4, 2},
    {"MC", CalculatorEngine::MemoryClear, 1, 0, 1}, {"7", CalculatorEngine::Digit7, 1, 1, 1}, {"8", CalculatorEngine::Digit8, 1, 2, 1},
    {"9", CalculatorEngine::Digit9, 1, 3, 1}, {"/", CalculatorEngine::Divide, 1, 4, 1}, {"sqrt", CalculatorEngine::SquareRoot, 1, 5, 1},
    {"MR", CalculatorEngine::MemoryRecall, 2, 0, 1}, {"4", CalculatorEngine::Digit4, 2, 1, 1}, {"5", CalculatorEngine::Digit5, 2, 2, 1},
    {"6", CalculatorEngine::Digit6, 2, 3, 1}, {"*", CalculatorEngine::Multiply, 2, 4, 1}, {"%", CalculatorEngine::Percent, 2, 5, 1},
    {"MS", CalculatorEngine::MemoryStore, 3, 0, 1}, {"1", CalculatorEngine::Digit1, 3, 1, 1}, {"2", CalculatorEngine::Digit2, 3, 2, 1},
    {"3", CalculatorEngine::Digit3, 3, 3, 1}, {"-", CalculatorEngine::Subtract, 3, 4, 1}, {"1/x", CalculatorEngine::Inverse, 3, 5, 1},
    {"M+", CalculatorEngine::MemoryAdd, 4, 0, 1}, {"0", CalculatorEngine::Digit0, 4, 1, 1}, {"+/-", CalculatorEngine::Sign, 4, 2, 1},
    {",", CalculatorEngine::Point, 4, 3, 1}, {"+", CalculatorEngine::Add, 4, 4, 1}, {"=", CalculatorEngine::Equals, 4, 5, 1},
};

// The key a keyboard press stands for, or -1.
int keyFor(const QKeyEvent *event)
{
    // Ctrl combinations are checked first and only map the memory keys. Any other Ctrl press
    // returns -1, so Ctrl+R is MemoryRecall while a plain R is Inverse.
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (control) {
        switch (event->key()) {
        case Qt::Key_M: return CalculatorEngine::MemoryStore;
        case Qt::Key_R: return CalculatorEngine::MemoryRecall;
        case Qt::Key_P: return CalculatorEngine::MemoryAdd;
        case Qt::Key_L: return CalculatorEngine::MemoryClear;
        default: return -1;
        }
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Equal: return CalculatorEngine::Equals;
    case Qt::Key_Backspace: return CalculatorEngine::Back;
    case Qt::Key_Delete: return CalculatorEngine::ClearEntry;
    case Qt::Key_Escape: return CalculatorEngine::Clear;
    case Qt::Key_F9: return CalculatorEngine::Sign;
    case Qt::Key_Plus: return CalculatorEngine::Add;
    case Qt::Key_Minus: return CalculatorEngine::Subtract;
    case Qt::Key_Asterisk: return CalculatorEngine::Multiply;
    case Qt::Key_Slash: return CalculatorEngine::Divide;
    case Qt::Key_Percent: return CalculatorEngine::Percent;
    case Qt::Key_At: return CalculatorEngine::SquareRoot;
    case Qt::Key_R: return CalculatorEngine::Inverse;
    case Qt::Key_Comma:
    case Qt::Key_Period: return CalculatorEngine::Point;
    default: break;
    }
    // Qt's digit key codes are consecutive, and so are Digit0..Digit9, so the offset maps
    // directly: Key_7 - Key_0 = 7 gives Digit0 + 7 = Digit7.
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9)
        return CalculatorEngine::Digit0 + (event->key() - Qt::Key_0);
    return -1;
}

} // namespace

// The engine takes the first character of the locale's decimal point, or ',' when the locale gives
// an empty one.
CalculatorKeypad::CalculatorKeypad(QWidget *parent)
    : QWidget(parent), m_engine(QLocale().decimalPoint().isEmpty() ? QLatin1Char(',') : QLocale().decimalPoint().front())
{
    setObjectName(QStringLiteral("cxMyCalculator"));
    setFocusPolicy(Qt::StrongFocus);
    // Enter is this keypad's "=", never a move to the next control.
    setProperty("keepsEnter", true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (const ButtonSpec &spec : Buttons) {
        QString caption = QString::fromUtf8(spec.caption);
        // The Point button shows the whole locale separator rather than the table's ','.
        if (spec.key == CalculatorEngine::Point)
            caption = QLocale().decimalPoint();
        auto *button = new QPushButton(caption, this);
        // Buttons take no focus, so clicking one leaves the keyboard focus on the keypad.
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(30, 26);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Red marks the four memory keys (the last four enum values, from MemoryClear on) together
        // with Back, CE and C.
        const bool red = spec.key >= CalculatorEngine::MemoryClear || spec.key == CalculatorEngine::Back
            || spec.key == CalculatorEngine::ClearEntry || spec.key == CalculatorEngine::Clear;
        button->setStyleSheet(red ? QStringLiteral("padding: 0px; min-width: 0px; color: #b00000;")
                                   : QStringLiteral("padding: 0px; min-width: 0px;"));
        const Key key = spec.key;
        // The key is captured by value, so each button keeps its own key after the loop moves on.
        connect(button, &QPushButton::clicked, this, [this, key] { press(key); });
        grid->addWidget(button, spec.row, spec.column, 1, spec.columnSpan);
    }
}

void CalculatorKeypad::setEdit(QLineEdit *edit)
{
    m_edit = edit;
    // Refreshing at once makes a newly linked edit show the engine's current state.
    refresh();
}

void CalculatorKeypad::press(CalculatorEngine::Key key)
{
    m_engine.press(key);
    refresh();
}

void CalculatorKeypad::keyPressEvent(QKeyEvent *event)
{
    const int key = keyFor(event);
    if (key < 0) {
        // Unmapped keys go to QWidget's handler, which ignores them so that the parent can handle
        // them.
        QWidget::keyPressEvent(event);
        return;
    }
    press(CalculatorEngine::Key(key));
}

void CalculatorKeypad::refresh()
{
    if (m_edit == nullptr)
        return;
    // While an error is set, the edit shows the localized word instead of a number. A stored
    // memory that is not zero adds an "M  " prefix, e.g. "M  12".
    QString shown = m_engine.hasError() ? LocalizeText(QStringLiteral("Error")) : m_engine.display();
    if (m_engine.hasMemory())
        shown.prepend(QStringLiteral("M  "));
    m_edit->setText(shown);
}
