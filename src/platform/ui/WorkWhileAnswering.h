#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace parvela::ui {

// The progress window of a long piece of work: what it says, in the person's language, and what
// it keeps the person from doing meanwhile (by default, anything else in the program).
struct WorkProgressWindow {
    QString objectName;
    QString title;
    QString label;      // while the work goes on
    QString stopping;   // once the person has asked to stop it
    Qt::WindowModality modality = Qt::ApplicationModal;
};

// Runs work on a thread of its own while the window's thread keeps answering, and returns when the
// work has ended, throwing again on the window's thread whatever the work threw. A modal progress
// window appears once the work has run showAfterMs: its bar follows progress (per mille, asked on
// the window's thread every 100 ms; without it, or when it is negative, the bar only shows that
// work goes on), and its "Detener" button, Esc or closing it call stop once, on the window's
// thread; the work is to end soon after. A window that is not modal leaves the caller to keep the
// person from starting the same work again meanwhile.
void runWhileAnswering(const std::function<void()> &work, const WorkProgressWindow &window,
                       const std::function<void()> &stop, const std::function<int()> &progress = {},
                       QWidget *parent = nullptr, int showAfterMs = 0);

} // namespace parvela::ui
