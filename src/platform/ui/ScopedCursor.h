#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace parvela::ui {

// An application-wide cursor (the hourglass by default) for as long as the object lives: it is
// put back however the scope ends, an exception included. Nested ones stack, so an arrow over an
// hourglass serves a question asked in the middle of work.
class ScopedCursor {
public:
    explicit ScopedCursor(Qt::CursorShape shape = Qt::WaitCursor) { QGuiApplication::setOverrideCursor(QCursor(shape)); }
    ~ScopedCursor() { QGuiApplication::restoreOverrideCursor(); }
    ScopedCursor(const ScopedCursor &) = delete;
    ScopedCursor &operator=(const ScopedCursor &) = delete;
};

} // namespace parvela::ui
