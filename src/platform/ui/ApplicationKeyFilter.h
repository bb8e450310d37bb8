#pragma once

#include <QObject>
#include <functional>

class QWheelEvent;
class QKeyEvent;

namespace parvela::ui {

// The application-wide filter of input from the user, installed on the application so that it
// works in every window, modal dialogs included. It looks at spontaneous events only (those that
// come from the window system), never at the ones the program sends itself.
//  - A vertical wheel turn becomes an Up (away from the user) or Down key press for the focused
//    widget.
//  - F1 runs the help hook and is consumed.
//  - F7 without Ctrl runs the spell-check hook with the focused widget and goes on.
//  - Enter becomes Tab, so the focus moves to the next control, in the program's own record and
//    settings windows (those marked with moveOnEnter) except where Enter has a meaning of its own
//    (keepsEnter). Everywhere else (Qt's own dialogs, message boxes, menus and drop-downs) Enter
//    keeps its meaning: it presses the default button or activates the item.
class ApplicationKeyFilter : public QObject {
    Q_OBJECT
public:
    std::function<void()> help;
    std::function<void(QWidget *focused)> spellCheck;

    explicit ApplicationKeyFilter(QObject *parent = nullptr);

    // Marks a window (or a window's part, such as a list inside the main window's working area)
    // in which Enter moves on like Tab; windows it opens, such as message boxes, are not marked.
    static void moveOnEnter(QWidget *window);
    // Whether Enter moves on from the focused widget: inside a marked window, the widget keeping
    // no Enter of its own, no drop-down open.
    static bool movesOnEnter(const QWidget *focused);

    // Buttons, multi-line text editors, item views and the editors open in their cells, web views,
    // and any widget inside a window whose class is named in extraEnterKeepers or that carries
    // the property "keepsEnter" set to true.
    static bool keepsEnter(const QWidget *focused);
    static QStringList &extraEnterKeepers();

    // Up, Down, or 0 for a turn that is not vertical.
    static int keyForWheel(const QWheelEvent &event);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool filterWheel(QWheelEvent *event);
    bool filterKey(QObject *watched, QKeyEvent *event);
};

} // namespace parvela::ui
